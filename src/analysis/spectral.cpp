#include "analysis/spectral.h"

#include "analysis/analysis_names.h"
#include "analysis/fft.h"
#include "analysis/scratch.h"

#include <cmath>
#include <complex>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kMinDamping = 0.1;
} // namespace

std::vector<double> LowPassFilter(const std::vector<double>& x, double cutoffFrequency,
                                  double samplingFrequency, double damping)
{
    std::vector<double> y;
    LowPassFilter(x, cutoffFrequency, samplingFrequency, damping, y);
    return y;
}

void LowPassFilter(const std::vector<double>& x, double cutoffFrequency, double samplingFrequency,
                   double damping, std::vector<double>& y)
{
    const bool stable = std::isfinite(samplingFrequency) && samplingFrequency > 0.0 &&
                        cutoffFrequency > 0.0 && cutoffFrequency < samplingFrequency / 2.0;
    if (!stable)
    {
        y = x;
        return;
    }

    double r = damping;
    if (std::isnan(r) || r > kButterworthDamping)
    {
        r = kButterworthDamping;
    }
    else if (r < kMinDamping)
    {
        r = kMinDamping;
    }

    // The textbook form uses C = 1 / tan(pi fc / fs); multiplying numerators
    // and denominators by t^2 = 1 / C^2 gives the same coefficients without
    // overflowing C^2 for a cut-off that is tiny compared with fs.
    const double t = std::tan(kPi * cutoffFrequency / samplingFrequency);
    const double norm = 1.0 / (t * t + r * t + 1.0);
    const double a1 = t * t * norm;
    const double a2 = 2.0 * a1;
    const double a3 = a1;
    const double b1 = 2.0 * (t * t - 1.0) * norm;
    const double b2 = (t * t - r * t + 1.0) * norm;

    // Each sample is read before its output is written, so y may be x.
    y.resize(x.size());
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double xi = x[i];
        const double yi = a1 * xi + a2 * x1 + a3 * x2 - b1 * y1 - b2 * y2;
        y[i] = yi;
        x2 = x1;
        x1 = xi;
        y2 = y1;
        y1 = yi;
    }
}

void RemoveDcAndRumble(const std::vector<double>& x, double cutoffFrequency,
                       double samplingFrequency, std::vector<double>& y)
{
    double mean = 0.0;
    for (const double xi : x)
    {
        mean += xi;
    }
    mean = x.empty() ? 0.0 : mean / static_cast<double>(x.size());
    y.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        y[i] = x[i] - mean;
    }
    RemoveRumble(y, cutoffFrequency, samplingFrequency, y);
}

void RemoveRumble(const std::vector<double>& x, double cutoffFrequency, double samplingFrequency,
                  std::vector<double>& y)
{
    const bool stable = std::isfinite(samplingFrequency) && samplingFrequency > 0.0 &&
                        cutoffFrequency > 0.0 && cutoffFrequency < samplingFrequency / 2.0;
    if (!stable)
    {
        y = x;
        return;
    }
    // s / (s + 1) with the cut-off pre-warped, t = tan(pi fc / fs): one pole
    // is enough far below the range, and its one multiplication in the loop
    // costs a third of the two-pole filter's time.
    const double t = std::tan(kPi * cutoffFrequency / samplingFrequency);
    const double gain = 1.0 / (1.0 + t);
    const double pole = (1.0 - t) * gain;
    // The filter starts from rest: the past is taken as the frame's mean,
    // which is now 0, so the high-pass passes the frame's first sample as
    // the step it is and the output follows the frame from the start. (A
    // state that took the first sample as the past would start the output
    // at 0 and ring on that step instead.)
    double x1 = 0.0;
    double y1 = 0.0;
    // Each sample is read before its output is written, so y may be x.
    y.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double xi = x[i];
        y1 = gain * (xi - x1) + pole * y1;
        x1 = xi;
        y[i] = y1;
    }
}

int GetWindowType(const std::string& name)
{
    if (name == AnalysisNames::kRectangular)
    {
        return WINDOW_RECTANGULAR;
    }
    if (name == AnalysisNames::kHanning)
    {
        return WINDOW_HANNING;
    }
    if (name == AnalysisNames::kHamming)
    {
        return WINDOW_HAMMING;
    }
    if (name == AnalysisNames::kBlackman)
    {
        return WINDOW_BLACKMAN;
    }
    if (name == AnalysisNames::kBlackmanHarris)
    {
        return WINDOW_BLACKMAN_HARRIS;
    }
    return WINDOW_RECTANGULAR;
}

std::vector<double> MakeWindow(int windowType, int n)
{
    if (n <= 0)
    {
        return {};
    }
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    const bool known = windowType >= WINDOW_HANNING && windowType <= WINDOW_RECTANGULAR;
    if (n == 1)
    {
        // The symmetric formulas divide by n - 1; a one-point window is the
        // window's centre, which is 1 for all of them.
        w[0] = known ? 1.0 : 0.0;
        return w;
    }

    const double step = kTwoPi / static_cast<double>(n - 1);
    for (int i = 0; i < n; ++i)
    {
        const double a = step * i;
        double value = 0.0;
        switch (windowType)
        {
        case WINDOW_HANNING:
            value = 0.5 - 0.5 * std::cos(a);
            break;
        case WINDOW_HAMMING:
            value = 0.538 - 0.462 * std::cos(a);
            break;
        case WINDOW_BLACKMAN:
            value = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
            break;
        case WINDOW_BLACKMAN_HARRIS:
            value = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2.0 * a) -
                    0.01168 * std::cos(3.0 * a);
            break;
        case WINDOW_RECTANGULAR:
            value = 1.0;
            break;
        default:
            break;
        }
        w[static_cast<std::size_t>(i)] = value;
    }
    return w;
}

std::vector<double> ApplyWindow(const std::vector<double>& x, int windowType)
{
    std::vector<double> result;
    ApplyWindow(x, windowType, result);
    return result;
}

void ApplyWindow(const std::vector<double>& x, int windowType, std::vector<double>& result)
{
    const std::vector<double>& w = KeptWindow(windowType, static_cast<int>(x.size()));
    result.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        result[i] = x[i] * w[i];
    }
}

const std::vector<double>& KeptWindow(int windowType, int n)
{
    // A few cosines per sample are worth keeping: the estimators ask for the
    // same window frame after frame.
    struct LastWindow
    {
        int type = 0;
        int size = -1;
        std::vector<double> w;
    };
    thread_local LastWindow last;
    if (last.type != windowType || last.size != n)
    {
        last.w = MakeWindow(windowType, n);
        last.type = windowType;
        last.size = n;
    }
    return last.w;
}

std::vector<double> Autocorrelation(const std::vector<double>& x)
{
    std::vector<double> r;
    Autocorrelation(x, r);
    return r;
}

void Autocorrelation(const std::vector<double>& x, std::vector<double>& r)
{
    const std::size_t n = x.size();
    Scratch<double> real(n);
    Scratch<double> imag(n);
    TransformInto(x, std::vector<double>(), FFT::kForward, *real, *imag);
    // The power spectrum replaces the spectrum bin by bin.
    const double size = static_cast<double>(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::complex<double> bin((*real)[k], (*imag)[k]);
        const std::complex<double> power = bin * std::conj(bin) / size;
        (*real)[k] = power.real();
        (*imag)[k] = power.imag();
    }
    Scratch<double> unusedImag(n);
    TransformInto(*real, *imag, FFT::kInverse, r, *unusedImag);
}

Peak FindMaximum(const std::vector<double>& v, int from, int to)
{
    const int size = static_cast<int>(v.size());
    if (from < 0)
    {
        from = 0;
    }
    if (to >= size)
    {
        to = size - 1;
    }
    if (from >= size)
    {
        return {-1.0, -1.0};
    }

    Peak best{static_cast<double>(from), v[static_cast<std::size_t>(from)]};
    for (int i = from + 1; i < to; ++i)
    {
        const double value = v[static_cast<std::size_t>(i)];
        if (value > best.value)
        {
            best = {static_cast<double>(i), value};
        }
    }
    return best;
}

std::vector<Peak> FindPeaks(const std::vector<double>& v, int from, int to, double threshold)
{
    std::vector<Peak> peaks;
    FindPeaks(v, from, to, threshold, peaks);
    return peaks;
}

void FindPeaks(const std::vector<double>& v, int from, int to, double threshold,
               std::vector<Peak>& peaks)
{
    const int size = static_cast<int>(v.size());
    if (from < 0)
    {
        from = 0;
    }
    if (to >= size)
    {
        to = size - 1;
    }

    // Remembering the slope that led into the current point means each value
    // is compared once; a run below the threshold leaves the memory as it was,
    // so the first point back above it cannot count as a peak.
    peaks.clear();
    double previousSlope = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double value = v[static_cast<std::size_t>(i)];
        if (value < threshold)
        {
            continue;
        }
        const double slope = v[static_cast<std::size_t>(i) + 1] - value;
        if (previousSlope > 0.0 && slope < 0.0)
        {
            peaks.push_back({static_cast<double>(i), value});
        }
        previousSlope = slope;
    }
}

Peak InterpolatePeak(const std::vector<Peak>& points)
{
    if (points.size() != 3)
    {
        return {-1.0, -1.0};
    }
    return InterpolatePeak(points[0], points[1], points[2]);
}

Peak InterpolatePeak(const Peak& below, const Peak& at, const Peak& above)
{
    const double a = below.value;
    const double b = at.value;
    const double c = above.value;
    const double denominator = 2.0 * a - 4.0 * b + 2.0 * c;
    if (denominator == 0.0)
    {
        return at;
    }
    const double p = (a - c) / denominator;
    return {p + at.position, b - p * (a - c) * 0.25};
}

bool ComparePeaksDescending(const Peak& a, const Peak& b)
{
    return a.value > b.value;
}
