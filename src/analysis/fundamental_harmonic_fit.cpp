#include "analysis/fundamental_harmonic_fit.h"

#include "analysis/fft.h"
#include "analysis/scratch.h"
#include "analysis/spectral.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// How much of a steady line's bend over three probes half a bin apart the
// frame's spectrum must show near a harmonic for a line to peak there: a
// partial that drifts or swells within the frame bends a little less, a band
// of spread energy hardly at all.
constexpr double kLineSharpness = 0.5;

// Harmonics are fitted up to this share of the sampling frequency, below the
// region where anti-alias filters of real inputs bend the spectrum.
constexpr double kHighestHarmonicShare = 0.45;

// The coefficients a_m of a cosine-sum window written around its centre,
// w(j') = sum_m a_m cos(2 pi m j' / (N - 1)), for the windows of
// MakeWindow (in that form every sign is +); held in place, as the model
// of every frame takes them.
struct CentredWindow
{
    std::array<double, 4> a{};
    std::size_t size = 0;

    static CentredWindow Of(int windowType)
    {
        switch (windowType)
        {
        case WINDOW_HANNING:
            return {{0.5, 0.5}, 2};
        case WINDOW_HAMMING:
            return {{0.538, 0.462}, 2};
        case WINDOW_BLACKMAN:
            return {{0.42, 0.5, 0.08}, 3};
        case WINDOW_BLACKMAN_HARRIS:
            return {{0.35875, 0.48829, 0.14128, 0.01168}, 4};
        default:
            return {{1.0}, 1};
        }
    }
};

// Sum over the centred indices j' = j - (N - 1) / 2, j = 0 ... N - 1, of
// cos(theta j'): sin(N theta / 2) / sin(theta / 2), or N at theta = 0.
// (Sines of the centred indices sum to zero.)
double CentredCosineSum(double theta, int n)
{
    const double half = std::sin(theta / 2.0);
    if (std::fabs(half) < 1e-12)
    {
        return static_cast<double>(n);
    }
    return std::sin(n * theta / 2.0) / half;
}

// Solves the symmetric positive definite system g a = b in place of b by
// Cholesky factorisation; false when g is not positive definite (the model's
// columns are dependent).
template <std::size_t M>
bool SolveSymmetric(std::array<std::array<double, M>, M> g, std::array<double, M>& b, int size)
{
    for (int i = 0; i < size; ++i)
    {
        for (int k = 0; k < i; ++k)
        {
            g[i][i] -= g[i][k] * g[i][k];
        }
        if (!(g[i][i] > 1e-9 * g[0][0] * g[0][0]))
        {
            return false;
        }
        g[i][i] = std::sqrt(g[i][i]);
        for (int r = i + 1; r < size; ++r)
        {
            for (int k = 0; k < i; ++k)
            {
                g[r][i] -= g[r][k] * g[i][k];
            }
            g[r][i] /= g[i][i];
        }
    }
    for (int i = 0; i < size; ++i)
    {
        for (int k = 0; k < i; ++k)
        {
            b[i] -= g[i][k] * b[k];
        }
        b[i] /= g[i][i];
    }
    for (int i = size - 1; i >= 0; --i)
    {
        for (int k = i + 1; k < size; ++k)
        {
            b[i] -= g[k][i] * b[k];
        }
        b[i] /= g[i][i];
    }
    return true;
}

constexpr int kMaxHarmonics = FundamentalHarmonicFit::kMaxHarmonics;
// The octave decision fits the lower of two series with twice the harmonics
// of the upper, so that the upper's are exactly its even ones.
constexpr int kSeriesHarmonics = 2 * kMaxHarmonics;
constexpr std::size_t kColumns = kSeriesHarmonics + 1;
constexpr int kProbes = 3;
// Chains of the Goertzel recursions one pass over the frame can run: three
// probes of the fit beside one series with two probes beside each of its
// first two harmonics, so that the octave decision and the walk's first step
// share a pass.
constexpr std::size_t kChains =
    static_cast<std::size_t>(kProbes * kMaxHarmonics + kSeriesHarmonics + 4);

// About how many Goertzel recursions a pass of the walk to the pitch runs:
// a dozen more cost a pass far less than a pass of its own.
constexpr std::size_t kPassChains = 20;
// The most probes one pass of the walk computes.
constexpr std::size_t kMaxPassProbes = kChains;

// Two doubles side by side, the SSE2 width every x86-64 processor has (the
// compiler maps it onto other vector units or scalar code elsewhere); each
// lane computes exactly what scalar code would.
using Lanes = double __attribute__((vector_size(16)));

// The first `Vectors` vectors of Goertzel recursions over x[0 ... n - 1],
// each of a vector's lanes a recursion of its own; its coefficients, and its
// last two states after the pass, at the same place in `coefficient`, `s1`
// and `s2`. With a fixed count the states stay in registers; two samples per
// step let the two states of each recursion swap roles instead of being
// copied. Each step is s0 = (x + c s1) - s2, as the recursion is written,
// whatever the width of the vectors.
template <typename V, std::size_t Vectors>
__attribute__((always_inline)) inline void
RunChainsOver(const double* x, std::size_t n, const double* coefficient, double* s1, double* s2)
{
    constexpr std::size_t lanes = sizeof(V) / sizeof(double);
    V c[Vectors];
    V newer[Vectors];
    V older[Vectors];
#pragma GCC unroll 16
    for (std::size_t v = 0; v < Vectors; ++v)
    {
        std::memcpy(&c[v], coefficient + v * lanes, sizeof(V));
        newer[v] = V{};
        older[v] = V{};
    }
    std::size_t j = 0;
    V x0{};
    V x1{};
    for (; j + 2 <= n; j += 2)
    {
#pragma GCC unroll 8
        for (std::size_t l = 0; l < lanes; ++l)
        {
            x0[l] = x[j];
            x1[l] = x[j + 1];
        }
#pragma GCC unroll 16
        for (std::size_t v = 0; v < Vectors; ++v)
        {
            older[v] = x0 + c[v] * newer[v] - older[v];
        }
#pragma GCC unroll 16
        for (std::size_t v = 0; v < Vectors; ++v)
        {
            newer[v] = x1 + c[v] * older[v] - newer[v];
        }
    }
    if (j < n)
    {
#pragma GCC unroll 8
        for (std::size_t l = 0; l < lanes; ++l)
        {
            x0[l] = x[j];
        }
#pragma GCC unroll 16
        for (std::size_t v = 0; v < Vectors; ++v)
        {
            const V s0 = x0 + c[v] * newer[v] - older[v];
            older[v] = newer[v];
            newer[v] = s0;
        }
    }
#pragma GCC unroll 16
    for (std::size_t v = 0; v < Vectors; ++v)
    {
        std::memcpy(s1 + v * lanes, &newer[v], sizeof(V));
        std::memcpy(s2 + v * lanes, &older[v], sizeof(V));
    }
}

// The recursions of RunChainsOver, `count` of them, two to a vector.
template <std::size_t... Vectors>
void RunChains(const double* x, std::size_t n, std::size_t count, const double* coefficient,
               double* s1, double* s2, std::index_sequence<Vectors...>)
{
    const std::size_t vectors = (count + 1) / 2;
    // One case per count of vectors; the first that holds them runs.
    const bool ran = ((vectors <= Vectors + 1 &&
                       (RunChainsOver<Lanes, Vectors + 1>(x, n, coefficient, s1, s2), true)) ||
                      ...);
    static_cast<void>(ran);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Most x86-64 processors have AVX, whose vectors hold four doubles: as many
// recursions then take half the instructions, and a pass with two dozen of
// them costs about as long as one with a dozen, each recursion still waiting
// on its own last result. Its additions and multiplications round exactly
// as SSE2's do (AVX alone has no fused multiply-add), so the results are the
// same on every processor.
using WideLanes = double __attribute__((vector_size(32)));

template <std::size_t... Vectors>
__attribute__((target("avx"))) void RunWideChains(const double* x, std::size_t n, std::size_t count,
                                                  const double* coefficient, double* s1, double* s2,
                                                  std::index_sequence<Vectors...>)
{
    const std::size_t vectors = (count + 3) / 4;
    const bool ran = ((vectors <= Vectors + 1 &&
                       (RunChainsOver<WideLanes, Vectors + 1>(x, n, coefficient, s1, s2), true)) ||
                      ...);
    static_cast<void>(ran);
}

bool HasAvx()
{
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}
#endif

// The angles (radians per sample) of the Goertzel recursions that one pass
// over the weighted frame y runs side by side and, after the pass, the
// projection of y on each, sum_j y[j] e^(-i theta (j - centre)), with the
// time origin at the frame's centre. Each recursion waits on its own last
// result, so a pass costs about as long with a dozen more recursions as
// without them: whatever is known to be needed goes into the same pass.
class Projections
{
public:
    // Asks for the angle theta; returns where its projection will be.
    std::size_t Add(double theta)
    {
        m_theta[m_count] = theta;
        return m_count++;
    }

    std::size_t Size() const { return m_count; }
    double Theta(std::size_t i) const { return m_theta[i]; }
    const std::complex<double>& operator[](std::size_t i) const { return m_result[i]; }
    void Set(std::size_t i, const std::complex<double>& value) { m_result[i] = value; }

private:
    std::array<double, kChains> m_theta{};
    std::array<std::complex<double>, kChains> m_result{};
    std::size_t m_count = 0;
};

// What one fit of a series of harmonics says: the energy it explains and
// the squared amplitude of each harmonic (index 0 the constant).
struct SeriesFit
{
    double explained = 0.0;
    std::array<double, kColumns> power{};
};

// Two octaves compared: the lower series (harmonics 1 ... 2h of `lower`)
// holds the upper one (harmonics 1 ... h of 2 lower) as its even harmonics.
struct OctaveEvidence
{
    // Energy that only the lower series' odd harmonics explain.
    double gain = 0.0;
    // Energy the lower series explains in all.
    double lowerExplained = 0.0;
    // Weighted energy of the frame that the lower series leaves.
    double residual = 0.0;
    // Free parameters the odd harmonics add (cosine and sine each).
    int addedParameters = 0;
    // The lower series' first harmonic against its strongest, in dB.
    double fundamentalDb = -1e9;
    // How far, in Hz, the line near the lower fundamental peaks from where
    // the series' line near its second harmonic puts it; infinite when
    // there is no line at the fundamental. A sub-octave of the note lies on
    // its series, mains hum beside it does not.
    double fundamentalOffset = std::numeric_limits<double>::infinity();
    // The same from where the line near the second harmonic puts it when
    // the fundamental moves as a harmonic of the series does, half as far
    // (no room for vibrato heard differently at the two lines).
    double harmonicOffset = std::numeric_limits<double>::infinity();
    // The strongest of the lower series' odd harmonics above its first
    // against its strongest harmonic, in dB; 0 when none is fitted. A rank
    // sounding a pure line an octave down has none, a tone of its own does.
    double oddOvertoneDb = 0.0;
};

// The weighted least-squares fit of a constant and the first harmonics of
// one frequency to a frame: how much of the frame's (weighted) energy they
// explain. Weighting with a smooth window keeps partials above the fitted
// ones from leaking into the fit; the fitted ones are modelled exactly,
// overlaps included, so the window costs no accuracy.
class HarmonicModel
{
public:
    // Weights `frame` with the window of windowType into `weighted`, which
    // the model keeps a reference to. The fit weighs each sample's square
    // error with the window, so the energy it explains is out of the
    // frame's energy in that measure, the sum of w x^2.
    HarmonicModel(const std::vector<double>& frame, std::vector<double>& weighted,
                  double samplingFrequency, int windowType)
        : m_weighted(weighted), m_window(CentredWindow::Of(windowType)),
          m_samplingFrequency(samplingFrequency)
    {
        // As ApplyWindow weights, with the sums on the way.
        const std::vector<double>& w = KeptWindow(windowType, static_cast<int>(frame.size()));
        weighted.resize(frame.size());
        for (std::size_t i = 0; i < frame.size(); ++i)
        {
            weighted[i] = frame[i] * w[i];
            m_sum += weighted[i];
            m_energy += weighted[i] * frame[i];
        }
        // Every fit's Gram matrices hold it.
        m_windowSum = WindowedCosineSum(0.0, static_cast<int>(m_weighted.size()));
    }

    // Asks `projections` for the first `harmonics` harmonics of
    // `frequency`; returns where the first one's projection will be.
    std::size_t AddProbe(Projections& projections, double frequency, int harmonics) const
    {
        const double w = 2.0 * kPi * frequency / m_samplingFrequency;
        const std::size_t first = projections.Size();
        for (int k = 1; k <= harmonics; ++k)
        {
            projections.Add(k * w);
        }
        return first;
    }

    // The energy explained at `frequency` by its first `harmonics`
    // harmonics, from the frame's projections on them (as AddProbe asked
    // for them, in a run of Projections).
    double ProbeEnergy(const std::complex<double>* projections, double frequency,
                       int harmonics) const
    {
        const int n = static_cast<int>(m_weighted.size());
        const double w = 2.0 * kPi * frequency / m_samplingFrequency;
        std::array<double, kColumns> cosProjection{};
        std::array<double, kColumns> sinProjection{};
        cosProjection[0] = m_sum;
        for (int k = 1; k <= harmonics; ++k)
        {
            const std::complex<double>& centred = projections[k - 1];
            cosProjection[static_cast<std::size_t>(k)] = centred.real();
            sinProjection[static_cast<std::size_t>(k)] = -centred.imag();
        }
        return Project(cosProjection, sinProjection, w, harmonics, n);
    }

    // Runs the recursions `projections` asks for in one pass over the
    // frame and sets their projections.
    void Run(Projections& projections) const
    {
        const std::size_t count = projections.Size();
        // Every lane of the last vector runs: one without an angle of its
        // own runs on a zero coefficient, and its result is dropped.
        constexpr std::size_t kRoom = (kChains + 3) / 4 * 4;
        alignas(32) std::array<double, kRoom> coefficient{};
        alignas(32) std::array<double, kRoom> s1{};
        alignas(32) std::array<double, kRoom> s2{};
        for (std::size_t c = 0; c < count; ++c)
        {
            coefficient[c] = 2.0 * std::cos(projections.Theta(c));
        }
        const double* x = m_weighted.data();
        const std::size_t samples = m_weighted.size();
#if defined(__x86_64__) && defined(__GNUC__)
        if (HasAvx())
        {
            RunWideChains(x, samples, count, coefficient.data(), s1.data(), s2.data(),
                          std::make_index_sequence<kRoom / 4>());
        }
        else
#endif
        {
            RunChains(x, samples, count, coefficient.data(), s1.data(), s2.data(),
                      std::make_index_sequence<kRoom / 2>());
        }
        const int n = static_cast<int>(m_weighted.size());
        const double centre = (n - 1) / 2.0;
        for (std::size_t c = 0; c < count; ++c)
        {
            const double theta = projections.Theta(c);
            // sum_j y[j] e^(-i theta (j - centre)) from the recursion's last
            // two states.
            projections.Set(c, std::polar(1.0, theta * centre - theta * (n - 1)) *
                                   (s1[c] - std::polar(1.0, -theta) * s2[c]));
        }
    }

    // The lower series of `lower` against the upper one of 2 lower, over
    // the harmonics of `lower` up to 2 * upperHarmonics: AddOctave asks
    // `projections` for what it needs (and returns where that starts),
    // OctaveFrom tells from a run of them.
    std::size_t AddOctave(Projections& projections, double lower, int upperHarmonics) const
    {
        const int n = static_cast<int>(m_weighted.size());
        const int count = 2 * std::clamp(upperHarmonics, 1, kMaxHarmonics);
        const double w = 2.0 * kPi * lower / m_samplingFrequency;
        const double aside = kPi / n; // half a bin
        const std::size_t first = projections.Size();
        for (int k = 1; k <= count; ++k)
        {
            projections.Add(k * w);
        }
        projections.Add(w - aside);
        projections.Add(w + aside);
        projections.Add(2.0 * w - aside);
        projections.Add(2.0 * w + aside);
        return first;
    }

    OctaveEvidence OctaveFrom(const Projections& projections, std::size_t start, double lower,
                              int upperHarmonics) const
    {
        const int n = static_cast<int>(m_weighted.size());
        const int count = 2 * std::clamp(upperHarmonics, 1, kMaxHarmonics);
        const double w = 2.0 * kPi * lower / m_samplingFrequency;
        std::array<double, kColumns> cosProjection{};
        std::array<double, kColumns> sinProjection{};
        std::array<double, 4> asideMagnitude{};
        cosProjection[0] = m_sum;
        for (int c = 0; c < count + 4; ++c)
        {
            const std::size_t i = static_cast<std::size_t>(c);
            const std::complex<double>& centred = projections[start + i];
            if (c < count)
            {
                cosProjection[i + 1] = centred.real();
                sinProjection[i + 1] = -centred.imag();
            }
            else
            {
                asideMagnitude[static_cast<std::size_t>(c - count)] = std::abs(centred);
            }
        }
        std::array<double, 2 * kColumns> sums{};
        for (int m = 0; m <= 2 * count; ++m)
        {
            sums[static_cast<std::size_t>(m)] = m == 0 ? m_windowSum : WindowedCosineSum(m * w, n);
        }
        std::array<int, kColumns> all{};
        std::array<int, kColumns> even{};
        for (int k = 0; k <= count; ++k)
        {
            all[static_cast<std::size_t>(k)] = k;
            even[static_cast<std::size_t>(k / 2)] = k / 2 * 2;
        }
        const SeriesFit lowerFit = Fit(cosProjection, sinProjection, sums, all, count + 1);
        const SeriesFit upperFit = Fit(cosProjection, sinProjection, sums, even, count / 2 + 1);

        OctaveEvidence evidence;
        evidence.lowerExplained = lowerFit.explained;
        evidence.gain = std::max(0.0, lowerFit.explained - upperFit.explained);
        evidence.residual = std::max(0.0, m_energy - lowerFit.explained);
        evidence.addedParameters = count;
        double strongest = 0.0;
        for (int k = 1; k <= count; ++k)
        {
            strongest = std::max(strongest, lowerFit.power[static_cast<std::size_t>(k)]);
        }
        if (strongest > 0.0 && lowerFit.power[1] > 0.0)
        {
            evidence.fundamentalDb = 10.0 * std::log10(lowerFit.power[1] / strongest);
        }
        if (strongest > 0.0 && count >= 3)
        {
            double odd = 0.0;
            for (int k = 3; k <= count; k += 2)
            {
                odd = std::max(odd, lowerFit.power[static_cast<std::size_t>(k)]);
            }
            evidence.oddOvertoneDb = odd > 0.0 ? 10.0 * std::log10(odd / strongest) : -1e9;
        }
        // Where the lines near the first two harmonics peak. A line of the
        // series moves with it (vibrato moves the second twice as far as
        // the first); mains hum beside the fundamental stays where it is.
        const double halfBin = m_samplingFrequency / (2.0 * n);
        // How a steady line's logarithm bends over the three probes when it
        // peaks on the middle one (the window's transform half a bin off
        // its centre against at it, twice).
        const double lineBend =
            2.0 * std::log(std::fabs(WindowedCosineSum(kPi / n, n)) / m_windowSum);
        const double first =
            LineOffset(asideMagnitude[0], std::hypot(cosProjection[1], sinProjection[1]),
                       asideMagnitude[1], halfBin, lineBend);
        const double second =
            LineOffset(asideMagnitude[2], std::hypot(cosProjection[2], sinProjection[2]),
                       asideMagnitude[3], halfBin, lineBend);
        // Vibrato within the frame moves the second line between as far as
        // the first (as heard) and twice as far (as the harmonic would):
        // the first must lie in that span.
        const double moved = std::isfinite(second) ? second : 0.0;
        const double nearer =
            std::clamp(first, std::min(moved / 2.0, moved), std::max(moved / 2.0, moved));
        evidence.fundamentalOffset = first - nearer;
        evidence.harmonicOffset = first - moved / 2.0;
        return evidence;
    }

private:
    // Where a line peaks, from the frame's projections half a bin below it,
    // on it and half a bin above: the vertex of a parabola through their
    // logarithms (the main lobe is close to a Gaussian, whose logarithm a
    // parabola fits), in Hz; infinite when the middle one is not the
    // largest, or when the logarithms bend by less than kLineSharpness of
    // `lineBend`, a steady line's bend: energy spread over a band (a
    // reverberant tail, noise) then has no place to peak, and the vertex of
    // a nearly straight parabola lands anywhere.
    static double LineOffset(double below, double centre, double above, double halfBin,
                             double lineBend)
    {
        if (!(centre > below && centre > above))
        {
            return std::numeric_limits<double>::infinity();
        }
        const double a = std::log(below);
        const double b = std::log(centre);
        const double c = std::log(above);
        const double bend = a - 2.0 * b + c;
        if (!(bend <= kLineSharpness * lineBend))
        {
            return std::numeric_limits<double>::infinity();
        }
        return halfBin * 0.5 * (a - c) / bend;
    }

    // The weighted least-squares fit of the constant and the harmonics
    // `harmonics[0 ... size - 1]` (0 the constant, the others ascending)
    // from the frame's projections on them and the window's cosine sums
    // sums[m] at m times the fundamental.
    static SeriesFit Fit(const std::array<double, kColumns>& cosProjection,
                         const std::array<double, kColumns>& sinProjection,
                         const std::array<double, 2 * kColumns>& sums,
                         const std::array<int, kColumns>& harmonics, int size)
    {
        std::array<std::array<double, kColumns>, kColumns> cosGram{};
        std::array<std::array<double, kColumns>, kColumns> sinGram{};
        std::array<double, kColumns> cosCoefficients{};
        std::array<double, kColumns> sinCoefficients{};
        for (int a = 0; a < size; ++a)
        {
            const int ha = harmonics[static_cast<std::size_t>(a)];
            cosCoefficients[static_cast<std::size_t>(a)] =
                cosProjection[static_cast<std::size_t>(ha)];
            if (a > 0)
            {
                sinCoefficients[static_cast<std::size_t>(a - 1)] =
                    sinProjection[static_cast<std::size_t>(ha)];
            }
            for (int b = 0; b < size; ++b)
            {
                const int hb = harmonics[static_cast<std::size_t>(b)];
                const double difference = sums[static_cast<std::size_t>(std::abs(ha - hb))];
                const double total = sums[static_cast<std::size_t>(ha + hb)];
                cosGram[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
                    (difference + total) / 2.0;
                if (a > 0 && b > 0)
                {
                    sinGram[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)] =
                        (difference - total) / 2.0;
                }
            }
        }
        SeriesFit fit;
        std::array<double, kColumns> cosSolved = cosCoefficients;
        std::array<double, kColumns> sinSolved = sinCoefficients;
        const bool cosOk = SolveSymmetric(cosGram, cosSolved, size);
        const bool sinOk = SolveSymmetric(sinGram, sinSolved, size - 1);
        for (int a = 0; a < size; ++a)
        {
            const std::size_t i = static_cast<std::size_t>(a);
            const std::size_t h = static_cast<std::size_t>(harmonics[i]);
            if (cosOk)
            {
                fit.explained += cosSolved[i] * cosCoefficients[i];
                fit.power[h] += cosSolved[i] * cosSolved[i];
            }
            if (a > 0 && sinOk)
            {
                fit.explained += sinSolved[i - 1] * sinCoefficients[i - 1];
                fit.power[h] += sinSolved[i - 1] * sinSolved[i - 1];
            }
        }
        return fit;
    }

    // sum_j w[j] cos(theta j') in closed form for the cosine-sum window.
    double WindowedCosineSum(double theta, int n) const
    {
        const double step = 2.0 * kPi / (n - 1);
        double sum = m_window.a[0] * CentredCosineSum(theta, n);
        for (std::size_t m = 1; m < m_window.size; ++m)
        {
            sum += m_window.a[m] / 2.0 *
                   (CentredCosineSum(theta + m * step, n) + CentredCosineSum(theta - m * step, n));
        }
        return sum;
    }

    double Project(const std::array<double, kColumns>& cosProjection,
                   const std::array<double, kColumns>& sinProjection, double w, int harmonics,
                   int n) const
    {
        // With the centred time origin cosines and sines are orthogonal;
        // each group has a Gram matrix of windowed cosine sums.
        std::array<double, 2 * kColumns> sums{};
        for (int m = 0; m <= 2 * harmonics; ++m)
        {
            sums[static_cast<std::size_t>(m)] = m == 0 ? m_windowSum : WindowedCosineSum(m * w, n);
        }
        std::array<std::array<double, kColumns>, kColumns> cosGram{};
        std::array<std::array<double, kColumns>, kColumns> sinGram{};
        for (int a = 0; a <= harmonics; ++a)
        {
            for (int b = 0; b <= harmonics; ++b)
            {
                const double difference = sums[static_cast<std::size_t>(std::abs(a - b))];
                const double total = sums[static_cast<std::size_t>(a + b)];
                cosGram[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
                    (difference + total) / 2.0;
                if (a > 0 && b > 0)
                {
                    sinGram[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)] =
                        (difference - total) / 2.0;
                }
            }
        }
        double explained = 0.0;
        std::array<double, kColumns> cosCoefficients = cosProjection;
        if (SolveSymmetric(cosGram, cosCoefficients, harmonics + 1))
        {
            for (int k = 0; k <= harmonics; ++k)
            {
                explained += cosCoefficients[static_cast<std::size_t>(k)] *
                             cosProjection[static_cast<std::size_t>(k)];
            }
        }
        std::array<double, kColumns> sinCoefficients{};
        for (int k = 0; k < harmonics; ++k)
        {
            sinCoefficients[static_cast<std::size_t>(k)] =
                sinProjection[static_cast<std::size_t>(k + 1)];
        }
        if (SolveSymmetric(sinGram, sinCoefficients, harmonics))
        {
            for (int k = 0; k < harmonics; ++k)
            {
                explained += sinCoefficients[static_cast<std::size_t>(k)] *
                             sinProjection[static_cast<std::size_t>(k + 1)];
            }
        }
        return explained;
    }

    const std::vector<double>& m_weighted;
    CentredWindow m_window;
    double m_samplingFrequency;
    double m_sum = 0.0;
    double m_energy = 0.0;
    // WindowedCosineSum at 0: sum_j w[j].
    double m_windowSum = 0.0;
};

// The probes a walk has computed, by frequency: the frame's projections on
// their harmonics and, once the walk asks for it, the energy those explain.
// While the walk keeps rising one way, two of each step's three probes are
// the last step's; and a pass computes probes ahead that the walk may never
// reach, whose energies are then never worked out.
class EnergyMemory
{
public:
    explicit EnergyMemory(int harmonics) : m_harmonics(harmonics) {}

    int Harmonics() const { return m_harmonics; }

    // The energy remembered for `frequency` (to a part in 10^9: the probe
    // below a doubled step is the last centre, reached by other roundings).
    bool Find(const HarmonicModel& model, double frequency, double& energy)
    {
        for (std::size_t i = 0; i < m_count; ++i)
        {
            Entry& entry = m_entries[i];
            if (std::fabs(entry.frequency - frequency) <= 1e-9 * std::fabs(frequency))
            {
                if (!entry.known)
                {
                    entry.energy =
                        model.ProbeEnergy(entry.projections.data(), entry.frequency, m_harmonics);
                    entry.known = true;
                }
                energy = entry.energy;
                return true;
            }
        }
        return false;
    }

    // Remembers the projections on the harmonics of `frequency`, the
    // first of them at `projections`.
    void Add(double frequency, const std::complex<double>* projections)
    {
        Entry& entry = m_entries[m_next];
        entry.frequency = frequency;
        std::copy(projections, projections + m_harmonics, entry.projections.begin());
        entry.known = false;
        m_next = (m_next + 1) % m_entries.size();
        m_count = std::min(m_count + 1, m_entries.size());
    }

private:
    // Only entries below m_count are ever read, each written first.
    struct Entry
    {
        double frequency;
        std::array<std::complex<double>, kMaxHarmonics> projections;
        double energy;
        bool known;
    };

    int m_harmonics;
    std::array<Entry, 32> m_entries;
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};

// How a walk to the maximum of the explained energy goes: the harmonics
// fitted, the main lobe of their fit (in Hz), and the first and the last
// step (in lobes).
struct ClimbPlan
{
    int harmonics = 1;
    double lobe = 0.0;
    double firstStep = 0.0;
    double precision = 0.0;
};

// The probes of a walk's first step from `frequency`.
std::array<double, kProbes> FirstProbes(double frequency, const ClimbPlan& plan)
{
    const double step = plan.lobe * plan.firstStep;
    return {frequency - step, frequency, frequency + step};
}

// Walks to the maximum of the explained energy near `frequency`: steps of
// plan.firstStep times the fit's main lobe while the energy rises (doubling
// while it keeps rising the same way), then parabolic vertices with the step
// shrinking sixteenfold, until the step is below plan.precision times the
// lobe. A step whose probes are not all known yet costs a pass over the
// frame; while the walk is rising, the pass also computes the probes ahead
// of the steps that follow should the energy keep rising the same way (as
// many as fit in about kPassChains recursions), so a long rise from a start
// the period search left far off (in noise) costs one or two passes.
// `memory` may hold the first step's probes, computed beforehand.
double Climb(const HarmonicModel& model, double frequency, const ClimbPlan& plan,
             EnergyMemory& memory)
{
    // The memory remembers the projections on as many harmonics.
    const int harmonics = memory.Harmonics();
    const double lobe = plan.lobe;
    const double precision = plan.precision;
    const std::size_t passProbes = std::clamp(kPassChains / static_cast<std::size_t>(harmonics),
                                              std::size_t{kProbes}, kMaxPassProbes);
    // As FirstProbes steps.
    double step = lobe * plan.firstStep;
    int direction = 0;
    for (int i = 0; i < 30 && step > lobe * precision; ++i)
    {
        const std::array<double, kProbes> wanted = {frequency - step, frequency, frequency + step};
        std::array<double, kProbes> energy{};
        std::array<double, kMaxPassProbes> batch{};
        std::size_t count = 0;
        for (std::size_t p = 0; p < kProbes; ++p)
        {
            if (!memory.Find(model, wanted[p], energy[p]))
            {
                batch[count++] = wanted[p];
            }
        }
        if (count > 0)
        {
            // The probes ahead, as the steps below would place them.
            double ahead = frequency;
            double aheadStep = step;
            for (; direction != 0 && count < passProbes; ++count)
            {
                ahead += direction * aheadStep;
                aheadStep = std::min(2.0 * aheadStep, lobe / 2.0);
                batch[count] = direction > 0 ? ahead + aheadStep : ahead - aheadStep;
            }
            Projections projections;
            std::array<std::size_t, kMaxPassProbes> first{};
            for (std::size_t p = 0; p < count; ++p)
            {
                first[p] = model.AddProbe(projections, batch[p], harmonics);
            }
            model.Run(projections);
            for (std::size_t p = 0; p < count; ++p)
            {
                memory.Add(batch[p], &projections[first[p]]);
            }
            for (std::size_t p = 0; p < kProbes; ++p)
            {
                memory.Find(model, wanted[p], energy[p]);
            }
        }
        const double below = energy[0];
        const double centre = energy[1];
        const double above = energy[2];
        if (centre >= below && centre >= above)
        {
            const double curvature = below - 2.0 * centre + above;
            const double offset = curvature < 0.0 ? 0.5 * (below - above) / curvature : 0.0;
            frequency += std::clamp(offset, -1.0, 1.0) * step;
            step /= 16.0;
            direction = 0;
        }
        else
        {
            // Still rising: each further step the same way is twice as long,
            // so a start the period search left far off (in noise) is
            // reached within the walk's steps.
            const int move = above > below ? 1 : -1;
            frequency += move * step;
            if (move == direction)
            {
                step = std::min(2.0 * step, lobe / 2.0);
            }
            direction = move;
        }
    }
    return frequency;
}

// The vertex of the parabola through (k - 1, below), (k, centre),
// (k + 1, above); the middle point itself when the three lie on a line.
Peak Vertex(double below, double centre, double above, double k)
{
    const double curvature = below - 2.0 * centre + above;
    if (curvature == 0.0)
    {
        return {k, centre};
    }
    const double offset = 0.5 * (below - above) / curvature;
    return {k + offset, centre - 0.25 * (below - above) * offset};
}

// The frame scaled to a largest magnitude of 1, so that neither huge nor
// tiny samples overflow or vanish in the sums of squares, and less its mean,
// into `centred`; false for silence. Both steps work on the frame in this
// form: the period search because an offset would lift the difference
// function above zero everywhere, the fit because the model's constant
// takes what the window leaves of the offset.
bool NormaliseAndCentre(const std::vector<double>& frame, std::vector<double>& centred)
{
    // Four running maxima, each waiting only on its own last comparison;
    // the largest is the same in any order.
    const std::size_t n = frame.size();
    std::array<double, 4> largestOf{};
    std::size_t i = 0;
    for (; i + largestOf.size() <= n; i += largestOf.size())
    {
        for (std::size_t l = 0; l < largestOf.size(); ++l)
        {
            largestOf[l] = std::max(largestOf[l], std::fabs(frame[i + l]));
        }
    }
    for (; i < n; ++i)
    {
        largestOf[0] = std::max(largestOf[0], std::fabs(frame[i]));
    }
    const double largest =
        std::max(std::max(largestOf[0], largestOf[1]), std::max(largestOf[2], largestOf[3]));
    if (!(largest > 0.0))
    {
        return false;
    }
    centred.resize(n);
    // A multiplication is far cheaper than a division per sample; only for
    // a largest sample so tiny that its reciprocal overflows is it divided.
    const double factor = 1.0 / largest;
    double sum = 0.0;
    if (std::isfinite(factor))
    {
        for (std::size_t j = 0; j < n; ++j)
        {
            centred[j] = frame[j] * factor;
            sum += centred[j];
        }
    }
    else
    {
        for (std::size_t j = 0; j < n; ++j)
        {
            centred[j] = frame[j] / largest;
            sum += centred[j];
        }
    }
    const double mean = sum / static_cast<double>(n);
    for (double& x : centred)
    {
        x -= mean;
    }
    return true;
}
} // namespace

std::vector<double> NormalisedSquareDifference(const std::vector<double>& x)
{
    std::vector<double> nsdf;
    NormalisedSquareDifference(x, nsdf);
    return nsdf;
}

void NormalisedSquareDifference(const std::vector<double>& x, std::vector<double>& nsdf)
{
    const std::size_t n = x.size();
    if (n < 2 || !IsPowerOfTwo(n))
    {
        nsdf.clear();
        return;
    }
    const std::size_t half = n / 2;

    // r(t) = sum_{j < half} x[j] x[j + t] is the correlation of the first
    // half (zero beyond) with the whole frame; for t <= n / 2 the circular
    // correlation never wraps. Both transforms come out of one complex one.
    // Pair a holds the packed input, then the cross spectrum; pair b the
    // spectrum, then the correlation.
    Scratch<double> aReal(n);
    Scratch<double> aImag(n);
    Scratch<double> bReal(n);
    Scratch<double> bImag(n);
    std::vector<double>& packedReal = *aReal;
    std::vector<double>& packedImag = *aImag;
    packedReal.resize(n);
    packedImag.resize(n);
    // The energy of the first half, summed on the way (its running sum
    // goes on below).
    double firstHalf = 0.0;
    for (std::size_t j = 0; j < half; ++j)
    {
        packedReal[j] = x[j];
        packedImag[j] = x[j];
        firstHalf += x[j] * x[j];
    }
    for (std::size_t j = half; j < n; ++j)
    {
        packedReal[j] = 0.0;
        packedImag[j] = x[j];
    }
    std::vector<double>& zReal = *bReal;
    std::vector<double>& zImag = *bImag;
    TransformInto(packedReal, packedImag, FFT::kForward, zReal, zImag);
    std::vector<double>& crossReal = *aReal;
    std::vector<double>& crossImag = *aImag;
    crossReal.resize(n);
    crossImag.resize(n);
    // Both halves' spectra from the packed one: A = (Z[k] + conj Z[n-k]) / 2
    // is the first half's, B = (Z[k] - conj Z[n-k]) / 2i the whole frame's;
    // the cross spectrum conj(A) B of two real signals is Hermitian, so only
    // half of it is computed.
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        const std::size_t m = k == 0 ? 0 : n - k;
        const double aRe = (zReal[k] + zReal[m]) / 2.0;
        const double aIm = (zImag[k] - zImag[m]) / 2.0;
        const double bRe = (zImag[k] + zImag[m]) / 2.0;
        const double bIm = (zReal[m] - zReal[k]) / 2.0;
        crossReal[k] = aRe * bRe + aIm * bIm;
        crossImag[k] = aRe * bIm - aIm * bRe;
        crossReal[m] = crossReal[k];
        crossImag[m] = -crossImag[k];
    }
    std::vector<double>& r = *bReal;
    TransformInto(crossReal, crossImag, FFT::kInverse, r, *bImag);

    // m(t) from the running sum of x[j]^2 at t and at t + half, which run
    // side by side (each the sum of the same terms in the same order as
    // one running sum over the whole frame).
    nsdf.resize(half + 1);
    double before = 0.0;
    double upTo = firstHalf;
    for (std::size_t t = 0; t <= half; ++t)
    {
        const double m = firstHalf + (upTo - before);
        nsdf[t] = m > 0.0 ? 2.0 * r[t] / m : 0.0;
        if (t < half)
        {
            before += x[t] * x[t];
            upTo += x[t + half] * x[t + half];
        }
    }
}

namespace
{
// The NSDF peak whose lag lies within 3 % (at least two samples) of `lag`,
// or nullptr.
const Peak* PeakNear(const std::vector<Peak>& peaks, double lag)
{
    const double reach = std::max(2.0, 0.03 * lag);
    const Peak* nearest = nullptr;
    for (const Peak& peak : peaks)
    {
        if (std::fabs(peak.position - lag) <= reach &&
            (nearest == nullptr ||
             std::fabs(peak.position - lag) < std::fabs(nearest->position - lag)))
        {
            nearest = &peak;
        }
    }
    return nearest;
}

// How far under the series' strongest harmonic a fundamental is still
// present: a guitar's may lie 20 dB under its octave and is still the note.
constexpr double kPresentDb = 30.0;
// A fundamental further under the strongest harmonic than this is absent.
constexpr double kAbsentDb = 40.0;
// The largest share of a lower series' energy its odd harmonics may hold for
// them to count as a rank beside the upper series (an organ's sub-octave or
// quint rank) rather than as the note: a tone without its fundamental whose
// odd harmonics fall as 1/h holds a third there.
constexpr double kRankShare = 0.2;
// The largest share of a lower series' energy a lone line at its fundamental
// may hold to count as a rank beside the upper series: no more than the
// series it sounds beside.
constexpr double kLineShare = 0.5;
// How many times the residual per sample (R / N) each added parameter's
// share of the odd harmonics' energy must reach. A parameter picks up about
// twice R / N from white noise under the Blackman-Harris weighting (the
// mean of w^2 over the mean of w, where R holds the mean of w), so this is
// five times the chance level over all the added parameters together: far
// beyond chance, while a fundamental 25 dB under its octave in a clean
// frame passes by orders of magnitude.
constexpr double kPenalty = 10.0;
// How close to 1 the period's peak must come for the frame to repeat
// exactly. The odd harmonics of half the frequency take about twice their
// share of the energy off the peak; a fundamental there 30 dB under the
// strongest of even eight equally strong harmonics holds 1/8000 of it.
constexpr double kExactRepeat = 2e-4;
// How far from where its series puts it, in bins of the frame's transform, a
// fundamental's line may peak and still be the series' own.
constexpr double kLineBins = 0.08;
// How far, as a share of its frequency, the fundamental's line of a lower
// series that is a tone of its own (with an odd overtone present besides)
// may also peak from there (ten cents): the partials of real notes stray
// from their harmonic places by a few cents (the detuned layers of a sampled
// instrument, whose odd partials may come from another layer than the even
// ones; vibrato that moves a weak partial's line toward where in the frame
// it is loudest). A lone line a few cents off the sub-octave (a sympathetic
// string, a resonance of the body or the room) is no such tone. Above about
// 150 Hz this is the wider of the two; below, where mains hum lies a hertz or
// two (tens of cents) beside a note's sub-octave, the bins.
constexpr double kLineStray = 0.005793; // 2^(10 / 1200) - 1
// How far the double period's peak may lie under the period's for the
// lower octave to be tried: decay and inharmonicity repeat the longer lag a
// little less well even when it is the true period.
constexpr double kRepeatSlack = 0.05;

// How far, in Hz, the frequency of an interpolated period of `lag` samples
// may be off: about a tenth of a sample for the shortest periods, less for
// longer ones (two samples over the period: the peak is wider, the parabola
// fits it closer).
double PeriodDoubt(double frequency, double lag)
{
    return frequency * std::min(0.1, 2.0 / lag) / lag;
}

// The harmonics fitted for a fundamental: as many as lie below
// kHighestHarmonicShare of the sampling frequency, at most kMaxHarmonics.
int HarmonicsFor(double frequency, double samplingFrequency)
{
    return std::clamp(static_cast<int>(kHighestHarmonicShare * samplingFrequency / frequency), 1,
                      kMaxHarmonics);
}

// The walk from the period of `lag` samples, `coarse` Hz, to the pitch: one
// climb or two (count), the first in plans[0]. Where the doubt about the
// interpolated period is already well inside the full fit's main lobe (all
// but the highest notes), one climb from a small first step does; otherwise
// a first climb with the lowest two harmonics, whose lobe is wide, lands
// within it. The last climb's first step is about as large as the doubt
// about its start; it ends far below a hundredth of a cent.
struct PitchClimbs
{
    std::array<ClimbPlan, 2> plans{};
    int count = 1;
};

PitchClimbs PlanClimbs(double coarse, double lag, double samplingFrequency, double frameLength)
{
    const int harmonics = HarmonicsFor(coarse, samplingFrequency);
    const double lobe = samplingFrequency / frameLength;
    const double doubt = PeriodDoubt(coarse, lag);
    const double fullLobe = lobe / harmonics;
    const ClimbPlan last{harmonics, fullLobe,
                         std::clamp(std::min(doubt, fullLobe / 8.0) / fullLobe, 1.0 / 64.0, 0.25),
                         5e-3};
    if (doubt > lobe / harmonics / 8.0)
    {
        const int few = std::min(harmonics, 2);
        return {{ClimbPlan{few, lobe / few, 0.25, 1.0 / (16.0 * harmonics)}, last}, 2};
    }
    return {{last, last}, 1};
}

// The first step of the walk to the pitch, computed ahead in the octave
// decision's pass over the frame, which has room for it: the octave is
// decided before the walk can start, yet most frames keep the period found,
// and a pass costs hardly more for the probes beside it. The walk from the
// period guessed then starts one pass further; from another period it
// starts afresh.
class ClimbAhead
{
public:
    ClimbAhead(const HarmonicModel& model, double samplingFrequency, double frameLength)
        : m_model(model), m_samplingFrequency(samplingFrequency), m_frameLength(frameLength)
    {
    }

    // Asks `projections` for the first step from a period of `lag`
    // samples, unless a pass has done so already.
    void Add(Projections& projections, double lag)
    {
        if (m_added)
        {
            return;
        }
        m_added = true;
        m_lag = lag;
        const double coarse = m_samplingFrequency / lag;
        m_plan = PlanClimbs(coarse, lag, m_samplingFrequency, m_frameLength).plans[0];
        m_probes = FirstProbes(coarse, m_plan);
        for (std::size_t p = 0; p < kProbes; ++p)
        {
            m_first[p] = m_model.AddProbe(projections, m_probes[p], m_plan.harmonics);
        }
    }

    // Keeps what the run of `projections` that Add asked gave.
    void Keep(const Projections& projections)
    {
        if (m_added && !m_kept)
        {
            m_projections = projections;
            m_kept = true;
        }
    }

    // Gives the first climb from a period of `lag` samples, whose memory
    // is `memory`, its first step's probes when they were computed ahead
    // for that period, in the order the climb would add them.
    void Seed(double lag, EnergyMemory& memory) const
    {
        if (m_kept && lag == m_lag && memory.Harmonics() == m_plan.harmonics)
        {
            for (std::size_t p = 0; p < kProbes; ++p)
            {
                memory.Add(m_probes[p], &m_projections[m_first[p]]);
            }
        }
    }

private:
    const HarmonicModel& m_model;
    double m_samplingFrequency;
    double m_frameLength;
    bool m_added = false;
    bool m_kept = false;
    double m_lag = 0.0;
    ClimbPlan m_plan;
    std::array<double, kProbes> m_probes{};
    std::array<std::size_t, kProbes> m_first{};
    Projections m_projections;
};

// Defined with the rank tests below; the strict octave test needs it too.
bool LowerIsARankBeside(const OctaveEvidence& e);

// The lower series' odd harmonics explain more than noise would with as many
// free parameters.
bool OddHarmonicsSignificant(const OctaveEvidence& e, double frameLength)
{
    return e.gain > kPenalty * e.addedParameters * e.residual / frameLength && e.gain > 0.0;
}

// The lower series is the note: its odd harmonics explain more than noise
// would with as many free parameters, and its fundamental is a line of its
// own, no weaker than kPresentDb under its strongest harmonic, within
// `tolerance` Hz of where the series puts it (or kLineStray of `lower`, its
// frequency, when that is wider and an odd overtone is present too) plus
// `doubt`.
bool LowerIsTheNote(const OctaveEvidence& e, double frameLength, double lower, double tolerance,
                    double doubt)
{
    const double allowed =
        (e.oddOvertoneDb > -kPresentDb ? std::max(tolerance, kLineStray * lower) : tolerance) +
        doubt;
    return OddHarmonicsSignificant(e, frameLength) && std::fabs(e.fundamentalOffset) <= allowed &&
           e.fundamentalDb > -kPresentDb;
}

// The lower series is the note beyond the doubts a frame on its own is given
// the benefit of: as LowerIsTheNote, with its fundamental's line where a
// harmonic of the series would move it (half as far as the line of its second
// harmonic moved) to within `tolerance` plus `doubt`, with no room for vibrato
// heard differently at the two lines nor for a detuned layer. The octave
// decision asks this of a series an octave under the note the stream's last
// frames named: mains hum a fraction of a bin beside the sub-octave, pulled
// toward it by a note's own rumble, may pass the lenient test in one frame
// of a decaying note and not in the next, while a note an octave down that
// sounds of its own accord has its line where its series puts it. Nor is a
// lone line (no odd overtone within kPresentDb) that holds too little of the
// lower series' energy to be more than a rank beside the note (a sympathetic
// string, a resonance of the body, heard as a decaying note fades) a new
// note: one an octave down has overtones of its own, or a fundamental that
// holds much of it.
bool LowerIsTheNoteBeyondDoubt(const OctaveEvidence& e, double frameLength, double tolerance,
                               double doubt)
{
    const bool loneLineBeside = e.oddOvertoneDb < -kPresentDb && LowerIsARankBeside(e);
    return OddHarmonicsSignificant(e, frameLength) && !loneLineBeside &&
           std::fabs(e.harmonicOffset) <= tolerance + doubt && e.fundamentalDb > -kPresentDb;
}

// The lower series' odd harmonics hold so little of its energy that they are
// a rank sounding beside the upper series (an organ's sub-octave or quint),
// not the note.
bool LowerIsARankBeside(const OctaveEvidence& e)
{
    return e.gain < kRankShare * e.lowerExplained;
}

// The lower series' odd harmonics are a single line at its fundamental (that
// one present, those above it further than kPresentDb under the strongest
// harmonic) too strong for a rank beside the upper series by its share
// (kRankShare), yet holding less than kLineShare of its energy: a drawbar's
// pure sub-octave as strong as the note, which leaves the half period hardly
// repeating. (Where that line peaks tells nothing here: with two or three of
// its periods in the frame its lobe overlaps the next line's.) A tone of its
// own below the range has odd overtones; a weak line beside a frame that does
// not repeat at the half period is no rank either (an onset, hum).
bool LowerIsALineBeside(const OctaveEvidence& e)
{
    return e.fundamentalDb > -kPresentDb && e.oddOvertoneDb < -kPresentDb &&
           !LowerIsARankBeside(e) && e.gain < kLineShare * e.lowerExplained;
}

// The period search: the frame without its mean (`centred`) and, for a
// highPass above 0, what lies under it (through `poles` one-pole high-passes
// at highPass), low-passed, into `filtered`; its normalised
// square difference into `nsdf`; its peaks into `peaks`. The period is the
// shortest lag whose peak reaches kPeakShare of the highest and the
// threshold factor; nullptr when there is none.
const Peak* FindPeriod(const std::vector<double>& centred, double highPass,
                       double samplingFrequency, double thresholdFactor, double minFrequency,
                       double lpCutoffFrequency, std::vector<double>& filtered,
                       std::vector<double>& nsdf, std::vector<Peak>& peaks, int poles = 1)
{
    if (highPass > 0.0)
    {
        RemoveRumble(centred, highPass, samplingFrequency, filtered);
        for (int pole = 1; pole < poles; ++pole)
        {
            RemoveRumble(filtered, highPass, samplingFrequency, filtered);
        }
        LowPassFilter(filtered, lpCutoffFrequency, samplingFrequency, 1.0, filtered);
    }
    else
    {
        LowPassFilter(centred, lpCutoffFrequency, samplingFrequency, 1.0, filtered);
    }
    NormalisedSquareDifference(filtered, nsdf);
    // Peaks are looked for up to twice the longest period of the range (as
    // far as the frame allows), so that a tone below the range shows as such
    // rather than as its octave.
    const double longest = 2.0 * samplingFrequency / minFrequency;
    const int last = static_cast<int>(std::min<double>(nsdf.size() - 1, longest));
    peaks.clear();
    int t = 1;
    while (t < last && nsdf[static_cast<std::size_t>(t)] > 0.0)
    {
        ++t; // the lobe around lag 0
    }
    while (t < last)
    {
        while (t < last && nsdf[static_cast<std::size_t>(t)] <= 0.0)
        {
            ++t;
        }
        Peak best{-1.0, 0.0};
        for (; t < last && nsdf[static_cast<std::size_t>(t)] > 0.0; ++t)
        {
            if (nsdf[static_cast<std::size_t>(t)] > best.value)
            {
                best = {static_cast<double>(t), nsdf[static_cast<std::size_t>(t)]};
            }
        }
        if (best.position > 0.0 && t < last)
        {
            const std::size_t i = static_cast<std::size_t>(best.position);
            peaks.push_back(Vertex(nsdf[i - 1], best.value, nsdf[i + 1], best.position));
        }
    }
    double highest = 0.0;
    for (const Peak& peak : peaks)
    {
        highest = std::max(highest, peak.value);
    }
    const auto period =
        std::find_if(peaks.begin(), peaks.end(),
                     [&](const Peak& peak)
                     {
                         return peak.value >= FundamentalHarmonicFit::kPeakShare * highest &&
                                peak.value >= thresholdFactor;
                     });
    return period == peaks.end() || !(period->position > 0.0) ? nullptr : &*period;
}
} // namespace

double FundamentalHarmonicFit::GetFundamental(const std::vector<double>& frame,
                                              const std::string& window, double samplingFrequency,
                                              double thresholdFactor, double minFrequency,
                                              double maxFrequency, double lpCutoffFrequency) const
{
    return GetFundamentalAfter(kNoFundamental, frame, window, samplingFrequency, thresholdFactor,
                               minFrequency, maxFrequency, lpCutoffFrequency);
}

double FundamentalHarmonicFit::GetFundamentalAfter(double previous,
                                                   const std::vector<double>& frame,
                                                   const std::string& window,
                                                   double samplingFrequency, double thresholdFactor,
                                                   double minFrequency, double maxFrequency,
                                                   double lpCutoffFrequency) const
{
    if (!CanAnalyse(frame, samplingFrequency, thresholdFactor, minFrequency, maxFrequency) ||
        minFrequency <= 0.0 || frame.size() < 4)
    {
        return kNoFundamental;
    }
    // The buffers come back frame after frame.
    Scratch<double> centredFrame(frame.size());
    Scratch<double> filtered(frame.size());
    Scratch<double> squareDifference(frame.size() / 2 + 1);
    if (!NormaliseAndCentre(frame, *centredFrame))
    {
        return kNoFundamental;
    }
    const std::vector<double>& centred = *centredFrame;

    // Step 1: the period. A DC offset would lift the whole difference
    // function above zero and leave it without peaks: the mean is gone.
    // Rumble far below the range does the same; when the frame then shows
    // no period, the search runs again behind a high-pass an octave under
    // the range's floor (only then: its start, where it has no past to go
    // on, makes the frame repeat a little less exactly, and it costs a
    // pass that cannot run in parallel).
    Scratch<Peak> peakList(0);
    std::vector<Peak>& peaks = *peakList;
    const Peak* period = FindPeriod(centred, 0.0, samplingFrequency, thresholdFactor, minFrequency,
                                    lpCutoffFrequency, *filtered, *squareDifference, peaks);
    if (period == nullptr)
    {
        period = FindPeriod(centred, minFrequency / 2.0, samplingFrequency, thresholdFactor,
                            minFrequency, lpCutoffFrequency, *filtered, *squareDifference, peaks);
    }
    if (period == nullptr)
    {
        return kNoFundamental;
    }
    // The note the stream's last frames named, when there is one. A frame
    // whose period search lands on a multiple of its period, three or more of
    // them, still repeats at that period nearly as well (mains hum beside a
    // decaying note lifted the longer lag, where the hum's period and several
    // of the note's nearly meet): the note's own period stays while its peak
    // lies within kRepeatSlack of the one found. (The double period is the
    // octave decision's below.) A new note under the last one repeats at the
    // old period far less well, whatever its partials: it is read as any
    // frame is.
    const std::vector<Peak>* periodPeaks = &peaks;
    Scratch<Peak> bandPeakList(0);
    const bool sounded = previous > 0.0 && std::isfinite(previous);
    const auto isPrevious = [&](double frequency)
    { return sounded && std::fabs(std::log2(frequency / previous)) < 1.0 / 24.0; };
    if (sounded)
    {
        const double previousLag = samplingFrequency / previous;
        const double multiple = std::round(period->position / previousLag);
        const Peak* own = PeakNear(peaks, previousLag);
        const bool onAMultiple =
            multiple >= 3.0 && std::fabs(period->position - multiple * previousLag) <=
                                   std::max(2.0, 0.03 * period->position);
        if (onAMultiple && own != nullptr && own->value >= thresholdFactor &&
            own->value >= period->value - kRepeatSlack)
        {
            period = own;
        }
        else if (multiple >= 3.0)
        {
            // Something far under the note outweighs it (mains hum beside a
            // note that has decayed under it): the search runs again behind
            // a two-pole high-pass an octave under the note, which leaves
            // the note and takes most of what lies under it (one pole leaves
            // hum 6 dB over the note only 6-10 dB under it). When the frame
            // repeats there at the note's period as well as at any (within
            // kRepeatSlack: what is left of the hum still lifts the lags
            // where its period and several of the note's nearly meet), the
            // note still sounds. A new note far under it repeats at its own
            // period there, its upper partials being in the band, and at the
            // old note's far less well.
            const Peak* inBand = FindPeriod(centred, previous / 2.0, samplingFrequency,
                                            thresholdFactor, minFrequency, lpCutoffFrequency,
                                            *filtered, *squareDifference, *bandPeakList, 2);
            const Peak* bandOwn = PeakNear(*bandPeakList, previousLag);
            if (inBand != nullptr && bandOwn != nullptr && bandOwn->value >= thresholdFactor &&
                bandOwn->value >= inBand->value - kRepeatSlack)
            {
                period = bandOwn;
                periodPeaks = &*bandPeakList;
            }
        }
    }
    const auto inRange = [&](double frequency)
    { return frequency >= minFrequency && (maxFrequency <= 0.0 || frequency <= maxFrequency); };

    // The fit works on the frame without its mean, weighted with the
    // window; the model's constant takes what the window leaves of the
    // offset. (Not on a high-passed frame: its start would pull the lowest
    // notes.) The filtered frame has served the period search; its buffer
    // takes the weighted one.
    const HarmonicModel model(centred, *filtered, samplingFrequency, GetWindowType(window));
    const double frameLength = static_cast<double>(centred.size());
    ClimbAhead ahead(model, samplingFrequency, frameLength);
    // The octave comparison, whose pass over the frame also takes the
    // walk's first step from the period of `likelyLag`.
    const auto compareOctave = [&](double lower, int upperHarmonics, double likelyLag)
    {
        Projections projections;
        const std::size_t first = model.AddOctave(projections, lower, upperHarmonics);
        ahead.Add(projections, likelyLag);
        model.Run(projections);
        ahead.Keep(projections);
        return model.OctaveFrom(projections, first, lower, upperHarmonics);
    };

    // Step 2: the octave. The period search prefers the shortest of nearly
    // equal repetitions; which series the frame holds is then decided by
    // the harmonic fit itself.
    double lag = period->position;
    const double found = samplingFrequency / lag;
    const Peak* half = PeakNear(*periodPeaks, lag / 2.0);
    const bool halfRepeats = half != nullptr && half->value >= thresholdFactor;
    if (found < minFrequency)
    {
        // A rank below the range (an organ's sub-octave under the floor)
        // beside the note pressed names that note; a tone below the range
        // is no note rather than an octave of itself.
        if (!inRange(2.0 * found))
        {
            return kNoFundamental;
        }
        const double named = half != nullptr ? half->position : lag / 2.0;
        const OctaveEvidence e =
            compareOctave(found, HarmonicsFor(2.0 * found, samplingFrequency), named);
        if (!(halfRepeats && LowerIsARankBeside(e)) && !LowerIsALineBeside(e))
        {
            return kNoFundamental;
        }
        // A line as strong as the note takes the half period's peak under
        // the threshold or away; the series' own period is then half the one
        // found.
        lag = named;
    }
    else
    {
        const Peak* twice = PeakNear(*periodPeaks, 2.0 * lag);
        bool lowered = false;
        // When the note the last frames named is the series found, a move
        // an octave under it takes the lower series beyond doubt.
        const double lineTolerance = kLineBins * samplingFrequency / frameLength;
        // A frame that repeats at the period found to within kExactRepeat
        // holds next to nothing at the odd harmonics of half its frequency
        // (their share of its energy is about half the shortfall), far too
        // little for a fundamental there: the fit need not look.
        if (twice != nullptr && inRange(found / 2.0) &&
            twice->value >= period->value - kRepeatSlack && period->value < 1.0 - kExactRepeat)
        {
            // A weak but present fundamental: the frame repeats as well at
            // the double period, and the odd harmonics of its series carry
            // energy that noise would not. Its fundamental must lie where
            // the double period puts it, to 0.08 of a bin (ten cents where
            // that is wider and the series has an odd overtone besides) and
            // the doubt about that period: mains hum a hertz or two beside a
            // note's sub-octave repeats there as well.
            const double lower = samplingFrequency / twice->position;
            // The first two harmonics of the series found (four of the
            // lower one) tell: this is tried in many frames, and the pass
            // over the frame costs by the harmonic.
            const int upper = std::min(HarmonicsFor(found, samplingFrequency), 2);
            const OctaveEvidence e = compareOctave(lower, upper, lag);
            const double doubt = PeriodDoubt(lower, twice->position);
            if (isPrevious(found) ? LowerIsTheNoteBeyondDoubt(e, frameLength, lineTolerance, doubt)
                                  : LowerIsTheNote(e, frameLength, lower, lineTolerance, doubt))
            {
                lag = twice->position;
                lowered = true;
            }
        }
        if (!lowered && halfRepeats && inRange(2.0 * found))
        {
            const OctaveEvidence e =
                compareOctave(found, HarmonicsFor(2.0 * found, samplingFrequency), lag);
            // The period search went an octave under the note that sounded
            // (its peak there fell under kPeakShare of the double period's,
            // as hum grew against a decaying note, or as the note's own decay
            // and stretched partials repeated the longer lag a little better):
            // the half period stays the note unless the series found is the
            // note beyond doubt, or a tone of its own without a fundamental
            // (a new note an octave down through a small speaker), whose odd
            // harmonics above it explain more than noise would.
            const bool lowerOfItsOwn =
                LowerIsTheNoteBeyondDoubt(e, frameLength, lineTolerance, PeriodDoubt(found, lag)) ||
                (e.fundamentalDb <= -kPresentDb && OddHarmonicsSignificant(e, frameLength));
            const bool stayUp = isPrevious(2.0 * found) && !lowerOfItsOwn;
            // The period found spans two of the note's: a quint rank (or a
            // missing fundamental with hardly any odd harmonics) makes the
            // wave repeat only there. Without a fundamental of its own, and
            // with little energy in its odd harmonics, the series of the
            // half period is the note. When the series found is the note
            // that sounded, its fundamental must be gone beyond doubt: as far
            // under absent as absent lies under present. A hall can all but
            // cancel a note's fundamental for a frame, to just past absent
            // where the frames around it hold it 10 dB under its strongest
            // harmonic; a rank's silence is the lack of any line.
            const double absentDb =
                isPrevious(found) ? kAbsentDb + (kAbsentDb - kPresentDb) : kAbsentDb;
            const bool rankBeside = e.fundamentalDb < -absentDb && LowerIsARankBeside(e);
            if (stayUp || rankBeside)
            {
                lag = half->position;
            }
        }
    }
    const double coarse = samplingFrequency / lag;
    if (!inRange(coarse))
    {
        return kNoFundamental;
    }

    // Step 3: the pitch, from the period's frequency (see PlanClimbs).
    const PitchClimbs climbs = PlanClimbs(coarse, lag, samplingFrequency, frameLength);
    EnergyMemory memory(climbs.plans[0].harmonics);
    ahead.Seed(lag, memory);
    double fine = Climb(model, coarse, climbs.plans[0], memory);
    if (climbs.count == 2)
    {
        EnergyMemory again(climbs.plans[1].harmonics);
        fine = Climb(model, fine, climbs.plans[1], again);
    }
    // The fit may only polish the period's estimate, never move to another
    // note: beyond a quarter tone from it something else won.
    if (!(std::fabs(std::log2(fine / coarse)) < 1.0 / 24.0))
    {
        fine = coarse;
    }
    return inRange(fine) ? CheckedResult(fine) : kNoFundamental;
}
