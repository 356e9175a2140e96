#pragma once

#include "analysis/peak.h"

#include <string>
#include <vector>

// Stateless numeric building blocks shared by the pitch estimators. Each
// reads its arguments without changing them and returns a new value. The
// overloads with an output argument compute the same into the caller's
// vector (resized, its memory kept), for the estimators, which analyse frame
// after frame.

// Analysis window codes, as returned by GetWindowType and taken by
// MakeWindow and ApplyWindow.
enum WindowType : int
{
    WINDOW_HANNING = 0,
    WINDOW_HAMMING = 1,
    WINDOW_BLACKMAN = 2,
    WINDOW_BLACKMAN_HARRIS = 3,
    WINDOW_RECTANGULAR = 4,
};

// Damping of the Butterworth response, the largest accepted by LowPassFilter;
// the smallest is 0.1.
inline constexpr double kButterworthDamping = 1.4142135623730951;

// Two-pole low-pass IIR filter (bilinear transform of 1 / (s^2 + r s + 1)
// with the cut-off pre-warped) run once forward over the frame, starting from
// rest. Unit gain at 0 Hz. The damping r is clamped to [0.1, sqrt 2]; NaN
// counts as sqrt 2.
//
// Only a cut-off strictly between 0 and fs / 2 with a finite fs > 0 describes
// a stable filter; for any other pair there is nothing to remove below the
// Nyquist frequency (or no meaningful filter at all), so the frame is
// returned unchanged instead of the diverging or NaN output the coefficients
// would give.
std::vector<double> LowPassFilter(const std::vector<double>& x, double cutoffFrequency,
                                  double samplingFrequency, double damping);
// y may be x.
void LowPassFilter(const std::vector<double>& x, double cutoffFrequency, double samplingFrequency,
                   double damping, std::vector<double>& y);

// DC and rumble removed: the frame less its mean, through a one-pole
// high-pass (bilinear transform, cut-off pre-warped) run forward over the
// frame from rest (a past at the mean, where the frame's start is a step the
// high-pass passes rather than rings on). A cut-off outside
// (0, samplingFrequency / 2) or a sampling frequency that is not finite and
// positive removes the mean only. y may be x.
void RemoveDcAndRumble(const std::vector<double>& x, double cutoffFrequency,
                       double samplingFrequency, std::vector<double>& y);
// The rumble of RemoveDcAndRumble alone, for a frame x whose mean is already
// removed: the same high-pass from the same rest, with the same result as
// RemoveDcAndRumble on the frame before its mean was taken off. A cut-off
// or sampling frequency that describes no filter copies x. y may be x.
void RemoveRumble(const std::vector<double>& x, double cutoffFrequency, double samplingFrequency,
                  std::vector<double>& y);

// Exact, case-sensitive match with one of AnalysisNames::kWindowNames; any
// other name selects the rectangular window, so a damaged settings file
// still analyses.
int GetWindowType(const std::string& name);

// n symmetric window coefficients (denominator n - 1). n = 1 gives the single
// coefficient 1 for every known window, n <= 0 an empty vector, and a code
// outside 0 ... 4 n zeros.
std::vector<double> MakeWindow(int windowType, int n);

// x[i] * w[i] with w = MakeWindow(windowType, x.size()). The last window
// made is kept per thread, for the next frame of the same length.
std::vector<double> ApplyWindow(const std::vector<double>& x, int windowType);
// result may be x.
void ApplyWindow(const std::vector<double>& x, int windowType, std::vector<double>& result);
// The window ApplyWindow multiplies a frame of n samples by: the thread's
// kept one, valid until the thread asks for another type or length.
const std::vector<double>& KeptWindow(int windowType, int n);

// Biased circular autocorrelation r[k] = (1/N) sum_n x[n] x[(n + k) mod N],
// k = 0 ... N-1, through two transforms and without zero padding. r[0] is the
// mean square and the largest value. N must be a power of two; for any other
// length the result is N zeros (see FFT).
std::vector<double> Autocorrelation(const std::vector<double>& x);
// r must be another vector than x.
void Autocorrelation(const std::vector<double>& x, std::vector<double>& r);

// The largest of v[from] ... v[to - 1]; ties keep the earlier position. from
// is raised to 0 and to lowered to v.size() - 1, so with a to at or beyond the
// end the last element is not examined. When from lies outside v (an empty v
// included) the result is (-1, -1).
Peak FindMaximum(const std::vector<double>& v, int from, int to);

// Local maxima reaching the threshold, in increasing position. i is reported
// when from < i < to, v[i - 1] and v[i] both reach the threshold and v[i] is
// strictly greater than both neighbours: plateaus are never reported, nor is a
// peak whose lower neighbour lies below the threshold. from is raised to 0 and
// to lowered to v.size() - 1, so v[i + 1] always exists.
std::vector<Peak> FindPeaks(const std::vector<double>& v, int from, int to, double threshold);
void FindPeaks(const std::vector<double>& v, int from, int to, double threshold,
               std::vector<Peak>& peaks);

// Vertex of the parabola through three equally spaced points at positions
// k - 1, k, k + 1 (only the middle position is read). A count other than
// three gives (-1, -1). Three collinear points have no vertex; the middle
// point is then returned unchanged.
Peak InterpolatePeak(const std::vector<Peak>& points);
// The same for the three points given one by one, for a caller that must
// not allocate.
Peak InterpolatePeak(const Peak& below, const Peak& at, const Peak& above);

// Orders peaks by decreasing value, for std::sort; equal values keep no
// particular order.
bool ComparePeaksDescending(const Peak& a, const Peak& b);
