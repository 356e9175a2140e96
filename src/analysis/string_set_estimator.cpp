#include "analysis/string_set_estimator.h"

#include "analysis/fft.h"
#include "analysis/spectral.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// The 4-term Blackman-Harris window, written around its centre (every term
// then has sign +): its sidelobes lie 92 dB down, so a string 18 dB under
// another, and its weak upper partials, are not buried in their leakage.
constexpr std::array<double, 4> kWindowTerms = {0.35875, 0.48829, 0.14128, 0.01168};

constexpr std::size_t kShortestFrame = 1024;
// The main lobe of the window reaches 4 resolutions (2 pi / L) either side of
// a partial: a group is fitted over the bins within kBandHalfWidth of its
// partials, and partials closer than kGroupGap are fitted as one group.
constexpr double kBandHalfWidth = 4.5;
constexpr double kGroupGap = 8.0;
constexpr std::size_t kMaxGroup = 8;
// A partial's own unknowns: its complex amplitude and its decay.
constexpr std::size_t kLocal = 3;
constexpr std::size_t kMaxLocal = kLocal * kMaxGroup;
// With the strings' two unknowns each.
constexpr std::size_t kMaxColumns = kMaxLocal + 2 * kMaxGroup;
// The most strings whose pitches are solved together.
constexpr std::size_t kMaxStringsSolved = 16;
// The kernel's table reaches past the widest group's band.
constexpr std::size_t kTableSteps = 64;
constexpr std::size_t kTablePoints =
    static_cast<std::size_t>((kGroupGap * kMaxGroup + kBandHalfWidth + 2.0) * kTableSteps);

// Stiffness assumed before a string's own is measured: between a plain
// string's (about 1e-5) and a wound one's (a few 1e-4).
constexpr double kStartStiffness = 5e-5;
constexpr double kMaxStiffness = 1e-3;
// Partials the start's harmonic sum uses, and those fitted in the first
// round; each round adds kPartialStep until all are fitted.
constexpr std::size_t kSeedPartials = 6;
// A string without partials of its own is started from more: the lower
// strings' stiffness moves their upper partials off its own. Such strings
// are the higher ones, usually plain, and start with a plain string's
// stiffness.
constexpr std::size_t kSharedSeedPartials = 8;
constexpr double kSharedStartStiffness = 2e-5;
constexpr std::size_t kFirstPartials = 6;
constexpr std::size_t kPartialStep = 2;
// Partials whose band another string's partials reach by less than this many
// resolutions still count as the string's own.
constexpr double kDistinctResolutions = 2.0;
// Partials above this are not fitted: few instruments' strings carry much
// energy there, and the band shrinks each frame's cost.
constexpr double kTopHz = 6000.0;

// A string sounds when its partials explain kEvidence times more than the
// noise (and the model's shortfall) in one bin would, beyond what the other
// strings' partials explain, and at least kRelativePower of the strongest
// string's share; a string with partials of its own must pass the first
// test on those alone.
constexpr double kEvidence = 100.0;
// How far, in resolutions, a partial must lie from every other string's to
// count as evidence.
constexpr double kClearResolutions = 0.5;
constexpr double kRelativePower = 1e-5;
// A string with partials of its own shows there what is its own; where
// those explain less than this share (30 dB under) of what the strongest
// string's explain, they hold no more than the lines a sampled or real
// instrument's other strings carry beyond their partials (body modes,
// sympathetic strings, the doublets of two planes of vibration: the
// sampled ukulele's A holds lines 40 dB down at 0.6 and 1.2 times its
// pitch, where the C string's first two partials would lie).
constexpr double kOwnRelativePower = 1e-3;
// A plucked string's partial amplitudes follow a smooth envelope (Klapuri
// 2003): a partial rarely stands more than this far (6 dB) above the larger
// of its two neighbours, so a shared peak beyond that holds another
// string's partial. The larger neighbour, not their mean, because the
// pluck's comb may leave one neighbour nearly silent.
constexpr double kSmoothMargin = 2.0;
// The first partial has a neighbour on one side only, and a plucked string's
// first partial may stand well above its second (a pluck near the middle
// leaves the even partials weak): it may stand this far (12 dB) above.
constexpr double kFirstPartialMargin = kSmoothMargin * kSmoothMargin;
// A sampled or real string's partial strays from its string's law by a few
// cents (the sampled low E's upper partials come as doublets or run sharp),
// and a string whose every partial lies near other strings' finds such a
// line beside its own partial: another string's partial let stray this far
// explains it first.
constexpr double kStrayCents = 8.0;
// The steps, in resolutions, at which a stray partial is tried.
constexpr double kStrayStep = 0.125;
// The partials within this many resolutions of a string's first partial
// (the half width of the window's main lobe) are fitted with it when it is
// read at its own peak; beyond, their kernels barely reach it.
constexpr double kOwnPeakResolutions = 4.0;
// The first partial is fitted with every partial whose main lobe reaches
// its band (kOwnPeakResolutions plus kBandHalfWidth): one further off than
// its own lobe still lays its lobe's skirt over the band, and held where
// its law puts it (a sampled string's partial may lie a good part of a
// resolution off it: the bass A's first lies five resolutions above the
// low E's, seven under the D's) it leaves that skirt's misfit on the first
// partial's slope.
constexpr double kFirstPeakResolutions = kOwnPeakResolutions + kBandHalfWidth;
// The first partial's own frequency is taken when it moved less than this
// (in resolutions) from where the law put it: further, the peak is not the
// partial the law meant.
constexpr double kOwnPeakReach = 0.5;
// The first partial's own-peak fit starts its Levenberg-Marquardt damping (a
// share of each unknown's diagonal) nearly at Gauss-Newton; where a step
// fails to lower the residual the damping grows, and past kMaxDamping no
// step along the gradient lowers it either: the fit stands at its minimum.
constexpr double kStartDamping = 1e-3;
constexpr double kMaxDamping = 1e4;
// The fit has settled when a step lowered the residual by less than this
// share and moved the partial by less than this many resolutions (some
// 0.02 cents at 250 Hz): further steps change neither the frequency nor the
// residual the variance is read from. At most kMaxPeakPasses passes over
// the band (each one set of normal equations) bound the cost.
constexpr double kSettledShare = 1e-4;
constexpr double kSettledStep = 1e-3;
constexpr int kMaxPeakPasses = 12;
// The partials above the first are fitted at their own peaks by this many
// plain Gauss-Newton steps.
constexpr int kPlainSteps = 4;
// The partials above the first whose stray from the law tells how far the
// law may be trusted for the first.
constexpr std::size_t kStrayPartials = 6;
// The 4-term Blackman-Harris window's equivalent noise bandwidth in bins.
constexpr double kNoiseBandwidth = 2.0;

// sin(L t / 2) / sin(t / 2), the centred sum of e^(-i t j), and its
// derivative, at t.
void Dirichlet(double t, double length, double& value, double& slope)
{
    const double x = length * t / 2.0;
    if (std::fabs(x) < 1e-4)
    {
        value = length;
        slope = -length * (length * length - 1.0) * t / 12.0;
        return;
    }
    const double sh = std::sin(t / 2.0);
    const double ch = std::cos(t / 2.0);
    const double sx = std::sin(x);
    const double cx = std::cos(x);
    value = sx / sh;
    slope = (length / 2.0 * cx * sh - 0.5 * sx * ch) / (sh * sh);
}

// Solves g x = r in place of r for the symmetric positive definite g (its
// lower triangle is overwritten by the Cholesky factor, or taken as one when
// `factored`); false when g is not positive definite.
template <std::size_t M, typename T>
bool CholeskySolve(std::array<std::array<double, M>, M>& g, std::array<T, M>& r, std::size_t n,
                   bool factored)
{
    if (!factored)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            for (std::size_t k = 0; k < i; ++k)
            {
                g[i][i] -= g[i][k] * g[i][k];
            }
            if (!(g[i][i] > 0.0))
            {
                return false;
            }
            g[i][i] = std::sqrt(g[i][i]);
            for (std::size_t row = i + 1; row < n; ++row)
            {
                for (std::size_t k = 0; k < i; ++k)
                {
                    g[row][i] -= g[row][k] * g[i][k];
                }
                g[row][i] /= g[i][i];
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        for (std::size_t k = 0; k < i; ++k)
        {
            r[i] -= g[i][k] * r[k];
        }
        r[i] /= g[i][i];
    }
    for (std::size_t i = n; i-- > 0;)
    {
        for (std::size_t k = i + 1; k < n; ++k)
        {
            r[i] -= g[k][i] * r[k];
        }
        r[i] /= g[i][i];
    }
    return true;
}

std::size_t NextPowerOfTwo(std::size_t n)
{
    std::size_t p = 1;
    while (p < n)
    {
        p *= 2;
    }
    return p;
}

double CentsUp(double cents)
{
    return std::pow(2.0, cents / 1200.0);
}

// The real inner product of two complex columns, as a least-squares fit of
// real unknowns to complex data takes it.
double Dot(const std::complex<double>& u, const std::complex<double>& v)
{
    return u.real() * v.real() + u.imag() * v.imag();
}

// One bin's equations added to the normal equations of n complex columns
// (the lower triangle of g).
template <std::size_t M>
void AddBin(const std::array<std::complex<double>, M>& column, const std::complex<double>& y,
            std::size_t n, std::array<std::array<double, M>, M>& g, std::array<double, M>& rhs)
{
    for (std::size_t p = 0; p < n; ++p)
    {
        rhs[p] += Dot(column[p], y);
        for (std::size_t q = 0; q <= p; ++q)
        {
            g[p][q] += Dot(column[p], column[q]);
        }
    }
}

// A little ridge on the diagonal, against the largest entry there: where two
// partials lie at nearly one frequency their columns are nearly dependent,
// and the ridge keeps the solution finite.
template <std::size_t M> void AddRidge(std::array<std::array<double, M>, M>& g, std::size_t n)
{
    double scale = 0.0;
    for (std::size_t p = 0; p < n; ++p)
    {
        scale = std::max(scale, g[p][p]);
    }
    for (std::size_t p = 0; p < n; ++p)
    {
        g[p][p] += 1e-9 * scale + 1e-300;
    }
}
} // namespace

StringSetEstimator::StringSetEstimator(std::size_t maxFrameLength, std::size_t maxStrings)
    : m_maxFrame(std::max(maxFrameLength, kShortestFrame)), m_maxStrings(maxStrings)
{
    m_fftSize = NextPowerOfTwo(m_maxFrame);
    m_window.reserve(m_maxFrame);
    m_table.assign(3 * kTablePoints, 0.0);
    m_inReal.assign(m_fftSize, 0.0);
    m_outReal.assign(m_fftSize, 0.0);
    m_outImag.assign(m_fftSize, 0.0);
    m_spectrum.assign(m_fftSize / 2 + 1, {});
    m_residual.assign(m_fftSize / 2 + 1, {});
    m_local.assign(m_fftSize / 2 + 1, {});
    m_sortScratch.reserve(m_fftSize / 2 + 1);
    m_strings.assign(maxStrings, {});
    m_seedOrder.reserve(maxStrings);
    m_components.assign(maxStrings * kMaxPartials, {});
    m_amplitudes.assign(maxStrings * (kMaxPartials + 1), {});
    m_decays.assign(maxStrings * (kMaxPartials + 1), 0.0);
    m_normal.assign(4 * maxStrings * maxStrings, 0.0);
    m_normalRhs.assign(2 * maxStrings, 0.0);
    m_readings.reserve(maxStrings);
    // The transform keeps its tables per thread: made here, the first frame
    // finds them.
    TransformInto(m_inReal, m_inImag, FFT::kForward, m_outReal, m_outImag);
}

double StringSetEstimator::PartialFrequency(const StringState& s, int k) const
{
    return k * s.f * std::sqrt(1.0 + s.b * k * k);
}

double StringSetEstimator::PartialOmega(const StringState& s, int k) const
{
    return kTwoPi * PartialFrequency(s, k) / m_fs;
}

bool StringSetEstimator::HasOwnPartials(const StringState& s)
{
    return (s.own & ((2u << std::min(kSeedPartials, s.partials)) - 2u)) != 0;
}

void StringSetEstimator::DirectKernel(double delta, double& value, double& slope) const
{
    const double length = static_cast<double>(m_length);
    Dirichlet(delta, length, value, slope);
    value *= kWindowTerms[0];
    slope *= kWindowTerms[0];
    for (std::size_t m = 1; m < kWindowTerms.size(); ++m)
    {
        const double phi = kTwoPi * m / (length - 1.0);
        double v1 = 0.0, s1 = 0.0, v2 = 0.0, s2 = 0.0;
        Dirichlet(delta - phi, length, v1, s1);
        Dirichlet(delta + phi, length, v2, s2);
        value += kWindowTerms[m] / 2.0 * (v1 + v2);
        slope += kWindowTerms[m] / 2.0 * (s1 + s2);
    }
}

void StringSetEstimator::BuildKernelTable()
{
    // The kernel and its first two derivatives at steps of 1/kTableSteps of
    // a resolution; a cubic through the values and slopes of two points is
    // then exact to about 1e-8 of the peak, and a frame costs a few table
    // reads per bin instead of 28 sines.
    const double resolution = kTwoPi / static_cast<double>(m_length);
    m_tableStep = resolution / kTableSteps;
    const double h = 1e-3 * resolution;
    for (std::size_t i = 0; i < kTablePoints; ++i)
    {
        const double delta = m_tableStep * static_cast<double>(i);
        double value = 0.0, slope = 0.0, v = 0.0, above = 0.0, below = 0.0;
        DirectKernel(delta, value, slope);
        DirectKernel(delta + h, v, above);
        DirectKernel(delta - h, v, below);
        m_table[3 * i] = value;
        m_table[3 * i + 1] = slope;
        m_table[3 * i + 2] = (above - below) / (2.0 * h);
    }
}

namespace
{
// The cubic Hermite basis at t in [0, 1): the weights of the two points'
// values (h00, h01) and slopes (h10, h11).
struct HermiteBasis
{
    explicit HermiteBasis(double t)
    {
        const double t2 = t * t;
        const double t3 = t2 * t;
        h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
        h10 = t3 - 2.0 * t2 + t;
        h01 = -2.0 * t3 + 3.0 * t2;
        h11 = t3 - t2;
    }
    double h00, h10, h01, h11;
};

// The kernel's value between the table's points p and p + 3, `step` apart.
double TableValue(const HermiteBasis& h, double step, const double* p)
{
    return h.h00 * p[0] + h.h10 * step * p[1] + h.h01 * p[3] + h.h11 * step * p[4];
}
} // namespace

void StringSetEstimator::KernelTriple(double delta, double& value, double& slope,
                                      double& curvature) const
{
    const double a = std::fabs(delta) / m_tableStep;
    const std::size_t i = static_cast<std::size_t>(a);
    if (i + 1 >= kTablePoints)
    {
        DirectKernel(delta, value, slope);
        curvature = 0.0;
        return;
    }
    const double t = a - static_cast<double>(i);
    const HermiteBasis h(t);
    const double* p = &m_table[3 * i];
    value = TableValue(h, m_tableStep, p);
    slope = h.h00 * p[1] + h.h10 * m_tableStep * p[2] + h.h01 * p[4] + h.h11 * m_tableStep * p[5];
    // The curvature only shapes a column of the model, never a frequency:
    // a straight line between the table's points serves.
    curvature = (1.0 - t) * p[2] + t * p[5];
    // The kernel is even, its slope odd.
    if (delta < 0.0)
    {
        slope = -slope;
    }
}

double StringSetEstimator::KernelValue(double delta) const
{
    const double a = std::fabs(delta) / m_tableStep;
    const std::size_t i = static_cast<std::size_t>(a);
    if (i + 1 >= kTablePoints)
    {
        double value = 0.0;
        double slope = 0.0;
        DirectKernel(delta, value, slope);
        return value;
    }
    const HermiteBasis h(a - static_cast<double>(i));
    return TableValue(h, m_tableStep, &m_table[3 * i]);
}

bool StringSetEstimator::Prepare(const std::vector<double>& frame, double samplingFrequency)
{
    if (!(std::isfinite(samplingFrequency) && samplingFrequency > 0.0) ||
        frame.size() < kShortestFrame)
    {
        return false;
    }
    const std::size_t length = std::min(frame.size(), m_maxFrame);
    const double* x = frame.data() + (frame.size() - length);
    double sum = 0.0;
    for (std::size_t n = 0; n < length; ++n)
    {
        if (!std::isfinite(x[n]))
        {
            return false;
        }
        sum += x[n];
    }
    const double mean = sum / static_cast<double>(length);
    double peak = 0.0;
    for (std::size_t n = 0; n < length; ++n)
    {
        peak = std::max(peak, std::fabs(x[n] - mean));
    }
    // Samples near the largest doubles would overflow the transform, and
    // denormal ones lose their precision: the frame is scaled to a peak of 1.
    if (!(peak > 0.0) || !std::isfinite(peak))
    {
        return false;
    }
    m_scale = peak;
    m_fs = samplingFrequency;
    if (length != m_length)
    {
        m_length = length;
        m_window.resize(length);
        const double centre = (static_cast<double>(length) - 1.0) / 2.0;
        for (std::size_t n = 0; n < length; ++n)
        {
            double w = 0.0;
            for (std::size_t m = 0; m < kWindowTerms.size(); ++m)
            {
                w += kWindowTerms[m] *
                     std::cos(kTwoPi * m * (static_cast<double>(n) - centre) / (length - 1.0));
            }
            m_window[n] = w;
        }
        BuildKernelTable();
        // By Parseval, a kernel's squared values over the bins of the padded
        // transform sum to its size times the window's energy.
        double energy = 0.0;
        for (const double w : m_window)
        {
            energy += w * w;
        }
        m_kernelEnergy = energy * static_cast<double>(m_fftSize);
    }
    for (std::size_t n = 0; n < length; ++n)
    {
        m_inReal[n] = (x[n] - mean) / peak * m_window[n];
    }
    std::fill(m_inReal.begin() + static_cast<std::ptrdiff_t>(length), m_inReal.end(), 0.0);
    TransformInto(m_inReal, m_inImag, FFT::kForward, m_outReal, m_outImag);
    // The phase origin moved to the frame's middle makes the window's
    // transform real, so every partial's shape is a real kernel times its
    // complex amplitude.
    const double centre = (static_cast<double>(length) - 1.0) / 2.0;
    for (std::size_t m = 0; m < m_spectrum.size(); ++m)
    {
        const double phase = kTwoPi * m / m_fftSize * centre;
        m_spectrum[m] = std::complex<double>(m_outReal[m], m_outImag[m]) *
                        std::complex<double>(std::cos(phase), std::sin(phase));
    }
    m_binHz = m_fs / m_fftSize;
    m_topHz = std::min(0.45 * m_fs, kTopHz);
    return true;
}

double StringSetEstimator::ResidualMagnitude(double frequency) const
{
    const double position = frequency / m_binHz;
    const std::size_t i = static_cast<std::size_t>(position);
    if (i + 1 >= m_residual.size())
    {
        return 0.0;
    }
    const double t = position - static_cast<double>(i);
    return (1.0 - t) * std::abs(m_residual[i]) + t * std::abs(m_residual[i + 1]);
}

double StringSetEstimator::PartialGain(double omega) const
{
    // The partials fitted within a group's reach of omega: what of a new
    // partial's kernel their kernels could take is not its own.
    const double resolution = kTwoPi / static_cast<double>(m_length);
    const double binWidth = kTwoPi / static_cast<double>(m_fftSize);
    const auto begin = m_components.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(m_componentCount);
    const auto from = std::lower_bound(begin, end, omega - kGroupGap * resolution,
                                       [](const Component& c, double w) { return c.omega < w; });
    std::array<double, kMaxGroup> neighbours{};
    std::size_t count = 0;
    for (auto c = from; c != end && c->omega < omega + kGroupGap * resolution; ++c)
    {
        if (count < kMaxGroup - 1 && std::norm(c->a) > 0.0)
        {
            neighbours[count++] = c->omega;
        }
    }
    double loOmega = omega;
    double hiOmega = omega;
    for (std::size_t j = 0; j < count; ++j)
    {
        loOmega = std::min(loOmega, neighbours[j]);
        hiOmega = std::max(hiOmega, neighbours[j]);
    }
    const std::size_t lo = static_cast<std::size_t>(
        std::max(1.0, std::ceil((loOmega - kBandHalfWidth * resolution) / binWidth)));
    const std::size_t hi =
        std::min(m_residual.size() - 2,
                 static_cast<std::size_t>((hiOmega + kBandHalfWidth * resolution) / binWidth));
    // Column 0 the new partial's kernel, then each neighbour's.
    const std::size_t n = 1 + count;
    std::array<std::array<double, kMaxGroup>, kMaxGroup> g{};
    std::array<std::complex<double>, kMaxGroup> r{};
    std::array<double, kMaxGroup> column{};
    for (std::size_t m = lo; m <= hi; ++m)
    {
        const double theta = binWidth * static_cast<double>(m);
        column[0] = KernelValue(theta - omega);
        for (std::size_t j = 0; j < count; ++j)
        {
            column[1 + j] = KernelValue(theta - neighbours[j]);
        }
        for (std::size_t p = 0; p < n; ++p)
        {
            r[p] += column[p] * m_residual[m];
            for (std::size_t q = 0; q <= p; ++q)
            {
                g[p][q] += column[p] * column[q];
            }
        }
    }
    if (!(g[0][0] > 0.0))
    {
        return 0.0;
    }
    if (count == 0)
    {
        return std::norm(r[0]) / g[0][0];
    }
    // The Schur complement of the neighbours' block: what of the new kernel
    // they cannot take, and the residual's projection on that.
    std::array<std::array<double, kMaxGroup>, kMaxGroup> neighbourGram{};
    std::array<double, kMaxGroup> cross{};
    double scale = 0.0;
    for (std::size_t p = 1; p < n; ++p)
    {
        cross[p - 1] = g[p][0];
        for (std::size_t q = 1; q <= p; ++q)
        {
            neighbourGram[p - 1][q - 1] = g[p][q];
            neighbourGram[q - 1][p - 1] = g[p][q];
        }
        scale = std::max(scale, g[p][p]);
    }
    for (std::size_t p = 0; p + 1 < n; ++p)
    {
        neighbourGram[p][p] += 1e-9 * scale;
    }
    std::array<double, kMaxGroup> solved = cross;
    if (!CholeskySolve(neighbourGram, solved, n - 1, false))
    {
        return 0.0;
    }
    double remaining = g[0][0];
    std::complex<double> along = r[0];
    for (std::size_t p = 0; p + 1 < n; ++p)
    {
        remaining -= solved[p] * cross[p];
        along -= solved[p] * r[p + 1];
    }
    return remaining > 1e-6 * g[0][0] ? std::norm(along) / remaining : 0.0;
}

void StringSetEstimator::SeedString(std::size_t index)
{
    StringState& s = m_strings[index];
    const double resolutionHz = m_fs / static_cast<double>(m_length);
    const bool anyOwn = HasOwnPartials(s);
    if (anyOwn)
    {
        // The harmonic sum of the string's own partials, in steps of a fifth
        // of a resolution at the highest of them.
        const std::size_t partials = std::min(kSeedPartials, s.partials);
        const double step =
            1200.0 *
            std::log2(1.0 + 0.2 * resolutionHz / (static_cast<double>(partials) * s.target));
        const int steps = std::min(2000, static_cast<int>(std::ceil(2.0 * kSearchCents / step)));
        double best = -1.0;
        double bestFirst = s.target;
        for (int i = 0; i <= steps; ++i)
        {
            const double first = s.target * CentsUp(-kSearchCents + 2.0 * kSearchCents * i / steps);
            const double f = first / std::sqrt(1.0 + kStartStiffness);
            double score = 0.0;
            for (std::size_t k = 1; k <= partials; ++k)
            {
                if ((s.own & (1u << k)) != 0)
                {
                    score += ResidualMagnitude(k * f * std::sqrt(1.0 + kStartStiffness * k * k));
                }
            }
            if (score > best)
            {
                best = score;
                bestFirst = first;
            }
        }
        s.b = kStartStiffness;
        s.f = bestFirst / std::sqrt(1.0 + s.b);
        return;
    }
    // Every partial of this string lies where another string's may: it is
    // sought where adding it would explain most of what the strings already
    // fitted leave, each partial's gain the drop in squared error it would
    // bring beside those strings' partials (their fit has taken some of its
    // energy where they are close, and a partial beside a fitted one gains
    // only what that one cannot explain). A coarse search in steps of half a
    // resolution at the highest partial, then a fine one around the best.
    const std::size_t partials = std::min(kSharedSeedPartials, s.partials);
    const auto score = [&](double first)
    {
        const double f = first / std::sqrt(1.0 + kSharedStartStiffness);
        double sum = 0.0;
        for (std::size_t k = 1; k <= partials; ++k)
        {
            sum +=
                PartialGain(kTwoPi * k * f * std::sqrt(1.0 + kSharedStartStiffness * k * k) / m_fs);
        }
        return sum;
    };
    const double coarse =
        1200.0 * std::log2(1.0 + 0.5 * resolutionHz / (static_cast<double>(partials) * s.target));
    const int steps = std::min(400, static_cast<int>(std::ceil(2.0 * kSearchCents / coarse)));
    const double stepCents = 2.0 * kSearchCents / steps;
    double best = -1.0;
    double bestCents = 0.0;
    for (int i = 0; i <= steps; ++i)
    {
        const double cents = -kSearchCents + stepCents * i;
        const double value = score(s.target * CentsUp(cents));
        if (value > best)
        {
            best = value;
            bestCents = cents;
        }
    }
    const double around = bestCents;
    for (int i = -4; i <= 4; ++i)
    {
        const double cents = std::clamp(around + stepCents * i / 5.0, -kSearchCents, kSearchCents);
        const double value = score(s.target * CentsUp(cents));
        if (value > best)
        {
            best = value;
            bestCents = cents;
        }
    }
    s.b = kSharedStartStiffness;
    s.f = s.target * CentsUp(bestCents) / std::sqrt(1.0 + s.b);
}

void StringSetEstimator::PartialColumns(const Component& c, double theta,
                                        std::complex<double>& shape,
                                        std::complex<double>& slope) const
{
    // A partial decaying as e^(-alpha t) about the frame's middle has the
    // spectrum W - i alpha W' - alpha^2 / 2 W'' + ... around its frequency
    // (W the window's transform): the amplitude's column is the kernel with
    // the curvature the decay last found gives it, the decay's column the
    // slope (per resolution) times the amplitude last found. Holding the
    // partial to that shape, rather than fitting its slope freely, keeps a
    // neighbour a resolution away from posing as its shift.
    const double resolution = kTwoPi / static_cast<double>(m_length);
    double value = 0.0;
    double d1 = 0.0;
    double d2 = 0.0;
    KernelTriple(theta - c.omega, value, d1, d2);
    shape = value - c.alpha * c.alpha / 2.0 * d2;
    slope = d1 * resolution;
}

void StringSetEstimator::CollectComponents(std::size_t partialLimit, bool ownOnly)
{
    m_componentCount = 0;
    for (std::size_t s = 0; s < m_strings.size(); ++s)
    {
        const StringState& string = m_strings[s];
        if (!string.active || string.f <= 0.0)
        {
            continue;
        }
        const std::size_t limit = std::min(partialLimit, string.partials);
        for (std::size_t k = 1; k <= limit; ++k)
        {
            if (ownOnly && (string.own & (1u << k)) == 0)
            {
                continue;
            }
            Component& c = m_components[m_componentCount++];
            c = Component{};
            c.string = s;
            c.k = static_cast<int>(k);
            c.omega = PartialOmega(string, static_cast<int>(k));
            c.a = m_amplitudes[s * (kMaxPartials + 1) + k];
            c.alpha = m_decays[s * (kMaxPartials + 1) + k];
        }
    }
    std::sort(m_components.begin(),
              m_components.begin() + static_cast<std::ptrdiff_t>(m_componentCount),
              [](const Component& a, const Component& b)
              { return a.omega < b.omega || (a.omega == b.omega && a.string < b.string); });
}

std::size_t StringSetEstimator::GroupEnd(std::size_t first) const
{
    const double resolution = kTwoPi / static_cast<double>(m_length);
    std::size_t last = first + 1;
    while (last < m_componentCount && last - first < kMaxGroup &&
           m_components[last].omega - m_components[last - 1].omega < kGroupGap * resolution)
    {
        ++last;
    }
    return last;
}

bool StringSetEstimator::GroupBand(std::size_t first, std::size_t last, std::size_t& lo,
                                   std::size_t& hi) const
{
    const double resolution = kTwoPi / static_cast<double>(m_length);
    const double binWidth = kTwoPi / static_cast<double>(m_fftSize);
    const double loOmega = m_components[first].omega - kBandHalfWidth * resolution;
    const double hiOmega = m_components[last - 1].omega + kBandHalfWidth * resolution;
    lo = static_cast<std::size_t>(std::max(1.0, std::ceil(loOmega / binWidth)));
    hi = std::min(m_spectrum.size() - 2,
                  static_cast<std::size_t>(std::max(0.0, hiOmega / binWidth)));
    return hi >= lo + kLocal * (last - first);
}

void StringSetEstimator::FitGroups(bool subtract)
{
    if (subtract)
    {
        std::copy(m_spectrum.begin(), m_spectrum.end(), m_residual.begin());
    }
    for (std::size_t first = 0; first < m_componentCount;)
    {
        const std::size_t last = GroupEnd(first);
        FitGroup(first, last, subtract);
        first = last;
    }
}

void StringSetEstimator::FitGroup(std::size_t first, std::size_t last, bool subtract)
{
    // The amplitudes and decays of a group's partials at the frequencies
    // their strings give them, by linear least squares; for each partial,
    // how much of the frame it alone explains (the drop in squared error its
    // amplitude brings beyond the rest of the group), and for the group how
    // far its model falls short of the frame beyond noise.
    const std::size_t count = last - first;
    const std::size_t unknowns = kLocal * count;
    const double binWidth = kTwoPi / static_cast<double>(m_fftSize);
    for (std::size_t j = first; j < last; ++j)
    {
        m_components[j].unique = 0.0;
        m_components[j].misfit = 1.0;
    }
    std::size_t lo = 0;
    std::size_t hi = 0;
    if (!GroupBand(first, last, lo, hi))
    {
        return;
    }
    std::array<std::array<double, kMaxLocal>, kMaxLocal> g{};
    std::array<double, kMaxLocal> rhs{};
    std::array<std::complex<double>, kMaxLocal> column{};
    double energy = 0.0;
    for (std::size_t m = lo; m <= hi; ++m)
    {
        const double theta = binWidth * static_cast<double>(m);
        for (std::size_t j = 0; j < count; ++j)
        {
            const Component& c = m_components[first + j];
            std::complex<double> shape;
            std::complex<double> slope;
            PartialColumns(c, theta, shape, slope);
            column[kLocal * j] = shape;
            column[kLocal * j + 1] = std::complex<double>(0.0, 1.0) * shape;
            column[kLocal * j + 2] = std::complex<double>(0.0, -1.0) * c.a * slope;
        }
        const std::complex<double> y = m_spectrum[m];
        energy += std::norm(y);
        AddBin(column, y, unknowns, g, rhs);
    }
    for (std::size_t p = 0; p < unknowns; ++p)
    {
        for (std::size_t q = 0; q < p; ++q)
        {
            g[q][p] = g[p][q];
        }
    }
    // The ridge also keeps a partial not yet given an amplitude (it has no
    // decay column at all) solvable, and the variances then show how little
    // each partial is determined.
    AddRidge(g, unknowns);
    std::array<double, kMaxLocal> x = rhs;
    if (!CholeskySolve(g, x, unknowns, false))
    {
        return;
    }
    double residual = energy;
    for (std::size_t p = 0; p < unknowns; ++p)
    {
        residual -= rhs[p] * x[p];
    }
    const double bins = static_cast<double>(hi - lo + 1);
    // The bins are complex: two real equations each.
    const double misfit = std::max(
        1.0, residual / std::max(1.0, bins - static_cast<double>(unknowns) / 2.0) / m_noise);
    const double resolution = kTwoPi / static_cast<double>(m_length);
    // The columns were built from each partial's amplitude and decay found
    // before; the model subtracted is built from the same.
    std::array<Component, kMaxGroup> built{};
    std::copy(m_components.begin() + static_cast<std::ptrdiff_t>(first),
              m_components.begin() + static_cast<std::ptrdiff_t>(last), built.begin());
    for (std::size_t j = 0; j < count; ++j)
    {
        Component& c = m_components[first + j];
        // The 2 x 2 block of the inverse for the amplitude's two parts.
        std::array<double, kMaxLocal> re{};
        std::array<double, kMaxLocal> im{};
        re[kLocal * j] = 1.0;
        im[kLocal * j + 1] = 1.0;
        CholeskySolve(g, re, unknowns, true);
        CholeskySolve(g, im, unknowns, true);
        const double c11 = re[kLocal * j];
        const double c12 = re[kLocal * j + 1];
        const double c22 = im[kLocal * j + 1];
        const double det = c11 * c22 - c12 * c12;
        const double ar = x[kLocal * j];
        const double ai = x[kLocal * j + 1];
        c.a = {ar, ai};
        if (det > 0.0)
        {
            c.unique = (c22 * ar * ar - 2.0 * c12 * ar * ai + c11 * ai * ai) / det;
        }
        c.misfit = misfit;
        // The decay, from the slope's share per unit of the amplitude that
        // scaled it; a partial without an amplitude before has none yet.
        if (std::norm(built[j].a) > 0.0)
        {
            c.alpha = std::clamp(x[kLocal * j + 2] * resolution, -resolution, resolution);
        }
        m_amplitudes[c.string * (kMaxPartials + 1) + static_cast<std::size_t>(c.k)] = c.a;
        m_decays[c.string * (kMaxPartials + 1) + static_cast<std::size_t>(c.k)] = c.alpha;
    }
    if (subtract)
    {
        for (std::size_t m = lo; m <= hi; ++m)
        {
            const double theta = binWidth * static_cast<double>(m);
            std::complex<double> model;
            for (std::size_t j = 0; j < count; ++j)
            {
                std::complex<double> shape;
                std::complex<double> slope;
                PartialColumns(built[j], theta, shape, slope);
                model += std::complex<double>(x[kLocal * j], x[kLocal * j + 1]) * shape +
                         std::complex<double>(0.0, -x[kLocal * j + 2]) * built[j].a * slope;
            }
            m_residual[m] -= model;
        }
    }
}

void StringSetEstimator::JointStep(std::size_t partialLimit)
{
    // One Gauss-Newton step of the whole model at once. A shift dw of a
    // partial adds -a W'(theta - w) dw to the spectrum, and the shift is not
    // the partial's own but its string's: dw = w (d + k^2 / (2 (1 + B k^2))
    // dB), with d the relative change of the string's f. So two partials of
    // different strings at nearly the same place are told apart by where
    // each string's other partials put them.
    //
    // Each group's own unknowns (the amplitudes and decays of its partials)
    // are eliminated from its normal equations (the Schur complement),
    // leaving a small system in the strings' (d, dB) that every group adds
    // to. A group whose fit left more than noise (misfit: a partial of
    // something not in the model, a change within the frame) counts for that
    // much less.
    const std::size_t strings = m_strings.size();
    const std::size_t globals = 2 * strings;
    std::fill(m_normal.begin(), m_normal.end(), 0.0);
    std::fill(m_normalRhs.begin(), m_normalRhs.end(), 0.0);
    const double resolution = kTwoPi / static_cast<double>(m_length);
    const double binWidth = kTwoPi / static_cast<double>(m_fftSize);
    const std::complex<double> i(0.0, 1.0);

    for (std::size_t first = 0; first < m_componentCount;)
    {
        const std::size_t last = GroupEnd(first);
        const std::size_t count = last - first;
        // The group's strings, and where their two unknowns go.
        std::array<std::size_t, kMaxGroup> groupStrings{};
        std::array<std::size_t, kMaxGroup> slotOf{};
        std::size_t distinct = 0;
        for (std::size_t j = 0; j < count; ++j)
        {
            const std::size_t s = m_components[first + j].string;
            std::size_t slot = 0;
            while (slot < distinct && groupStrings[slot] != s)
            {
                ++slot;
            }
            if (slot == distinct)
            {
                groupStrings[distinct++] = s;
            }
            slotOf[j] = slot;
        }
        const std::size_t local = kLocal * count;
        const std::size_t n = local + 2 * distinct;
        std::size_t lo = 0;
        std::size_t hi = 0;
        if (!GroupBand(first, last, lo, hi))
        {
            first = last;
            continue;
        }
        std::array<std::array<double, kMaxColumns>, kMaxColumns> a{};
        std::array<double, kMaxColumns> rhs{};
        std::array<std::complex<double>, kMaxColumns> column{};
        for (std::size_t m = lo; m <= hi; ++m)
        {
            const double theta = binWidth * static_cast<double>(m);
            std::fill(column.begin() + static_cast<std::ptrdiff_t>(local),
                      column.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
            for (std::size_t j = 0; j < count; ++j)
            {
                const Component& c = m_components[first + j];
                std::complex<double> shape;
                std::complex<double> slope;
                PartialColumns(c, theta, shape, slope);
                const std::complex<double> shifted = -c.a * slope;
                column[kLocal * j] = shape;
                column[kLocal * j + 1] = i * shape;
                column[kLocal * j + 2] = i * shifted;
                const double k2 = static_cast<double>(c.k) * c.k;
                const double perResolution = c.omega / resolution;
                const double stiff = k2 / (2.0 * (1.0 + m_strings[c.string].b * k2));
                column[local + 2 * slotOf[j]] += shifted * perResolution;
                column[local + 2 * slotOf[j] + 1] += shifted * perResolution * stiff;
            }
            const std::complex<double> y = m_spectrum[m];
            for (std::size_t p = 0; p < n; ++p)
            {
                rhs[p] += Dot(column[p], y);
                for (std::size_t q = 0; q <= p; ++q)
                {
                    a[p][q] += Dot(column[p], column[q]);
                }
            }
        }
        // The local block, factored with a little ridge, and its Schur
        // complement.
        std::array<std::array<double, kMaxLocal>, kMaxLocal> ll{};
        double scale = 0.0;
        for (std::size_t p = 0; p < local; ++p)
        {
            for (std::size_t q = 0; q <= p; ++q)
            {
                ll[p][q] = a[p][q];
                ll[q][p] = a[p][q];
            }
            scale = std::max(scale, a[p][p]);
        }
        for (std::size_t p = 0; p < local; ++p)
        {
            ll[p][p] += 1e-9 * scale + 1e-300;
        }
        std::array<double, kMaxLocal> solvedRhs{};
        std::copy(rhs.begin(), rhs.begin() + static_cast<std::ptrdiff_t>(local), solvedRhs.begin());
        if (!CholeskySolve(ll, solvedRhs, local, false))
        {
            first = last;
            continue;
        }
        std::array<std::array<double, kMaxLocal>, 2 * kMaxGroup> solvedCross{};
        for (std::size_t g = 0; g < 2 * distinct; ++g)
        {
            for (std::size_t p = 0; p < local; ++p)
            {
                solvedCross[g][p] = a[local + g][p];
            }
            CholeskySolve(ll, solvedCross[g], local, true);
        }
        const double weight = 1.0 / m_components[first].misfit;
        for (std::size_t g = 0; g < 2 * distinct; ++g)
        {
            const std::size_t row = 2 * groupStrings[g / 2] + g % 2;
            double r = rhs[local + g];
            for (std::size_t p = 0; p < local; ++p)
            {
                r -= a[local + g][p] * solvedRhs[p];
            }
            m_normalRhs[row] += weight * r;
            for (std::size_t h = 0; h < 2 * distinct; ++h)
            {
                const std::size_t col = 2 * groupStrings[h / 2] + h % 2;
                double v = a[local + std::max(g, h)][local + std::min(g, h)];
                for (std::size_t p = 0; p < local; ++p)
                {
                    v -= a[local + g][p] * solvedCross[h][p];
                }
                m_normal[row * globals + col] += weight * v;
            }
        }
        first = last;
    }

    // The strings' system. A weak pull keeps each stiffness where it is
    // unless the partials tell it, and holds it while few partials are
    // fitted; a string without data stays where it is.
    std::array<std::array<double, 2 * kMaxStringsSolved>, 2 * kMaxStringsSolved> normal{};
    std::array<double, 2 * kMaxStringsSolved> solution{};
    const std::size_t used = std::min(globals, 2 * kMaxStringsSolved);
    double scale = 0.0;
    for (std::size_t p = 0; p < used; ++p)
    {
        scale = std::max(scale, m_normal[p * globals + p]);
    }
    const bool fewPartials = partialLimit < kFirstPartials;
    for (std::size_t p = 0; p < used; ++p)
    {
        for (std::size_t q = 0; q < used; ++q)
        {
            normal[p][q] = m_normal[p * globals + q];
        }
        solution[p] = m_normalRhs[p];
        const bool stiffness = p % 2 == 1;
        const double pull = stiffness ? (fewPartials ? 1e6 : 1e-3) : 1e-9;
        normal[p][p] += pull * normal[p][p] + 1e-12 * scale + 1e-300;
    }
    if (!CholeskySolve(normal, solution, used, false))
    {
        return;
    }
    for (std::size_t s = 0; s < strings && 2 * s + 1 < used; ++s)
    {
        StringState& string = m_strings[s];
        if (!string.active)
        {
            continue;
        }
        // No step moves the highest partial fitted by more than a resolution.
        const int highest = static_cast<int>(std::min(partialLimit, string.partials));
        const double top = PartialOmega(string, std::max(highest, 1));
        const double d = std::clamp(solution[2 * s], -resolution / top, resolution / top);
        string.f *= std::exp(d);
        string.b = std::clamp(string.b + solution[2 * s + 1], 0.0, kMaxStiffness);
        const double firstPartial = string.f * std::sqrt(1.0 + string.b);
        const double lowest = string.target / CentsUp(kSearchCents);
        const double highestAllowed = string.target * CentsUp(kSearchCents);
        if (firstPartial < lowest || firstPartial > highestAllowed)
        {
            string.f = std::clamp(firstPartial, lowest, highestAllowed) / std::sqrt(1.0 + string.b);
        }
    }
}

void StringSetEstimator::Refine(int rounds, std::size_t partialLimitStart, bool ownOnly)
{
    std::size_t limit = partialLimitStart;
    for (int r = 0; r < rounds; ++r)
    {
        CollectComponents(limit, ownOnly);
        FitGroups(false);
        JointStep(limit);
        limit = std::min(kMaxPartials, limit + kPartialStep);
    }
    // The amplitudes at the frequencies found, and what they leave.
    CollectComponents(kMaxPartials, false);
    FitGroups(true);
}

void StringSetEstimator::ReseedShared()
{
    for (std::size_t i : m_seedOrder)
    {
        m_strings[i].active = false;
        CollectComponents(kMaxPartials, false);
        FitGroups(true);
        m_strings[i].active = true;
        SeedString(i);
    }
}

double StringSetEstimator::EnvelopeAt(std::size_t string, int k) const
{
    const std::size_t base = string * (kMaxPartials + 1);
    const std::size_t partial = static_cast<std::size_t>(k);
    double envelope = 0.0;
    if (partial > 1)
    {
        envelope = std::abs(m_amplitudes[base + partial - 1]);
    }
    if (partial + 1 <= m_strings[string].partials)
    {
        envelope = std::max(envelope, std::abs(m_amplitudes[base + partial + 1]));
    }
    return envelope;
}

double StringSetEstimator::SharedPeakEvidence(std::size_t index) const
{
    // The partials closer than the clear distance in a chain with this one
    // make one peak. Their fitted amplitudes sum to what the frame holds
    // there however the fit split it (two lines a fraction of a resolution
    // apart are told apart poorly, and their split may be anything); the
    // other strings' envelopes say how much of it they can hold.
    const Component& c = m_components[index];
    const double clear = kClearResolutions * kTwoPi / static_cast<double>(m_length);
    std::size_t lo = index;
    std::size_t hi = index;
    while (lo > 0 && m_components[lo].omega - m_components[lo - 1].omega < clear)
    {
        --lo;
    }
    while (hi + 1 < m_componentCount && m_components[hi + 1].omega - m_components[hi].omega < clear)
    {
        ++hi;
    }
    std::complex<double> peak;
    double allowed = 0.0;
    for (std::size_t j = lo; j <= hi; ++j)
    {
        const Component& d = m_components[j];
        peak += d.a;
        if (d.string == c.string)
        {
            continue;
        }
        const double envelope = EnvelopeAt(d.string, d.k);
        // Without the neighbours' amplitudes the envelope is unknown, and
        // the peak proves nothing.
        if (!(envelope > 0.0))
        {
            return 0.0;
        }
        allowed += kSmoothMargin * envelope;
    }
    const double excess = std::norm(peak) - allowed * allowed;
    return excess > 0.0 ? excess * m_kernelEnergy / (m_noise * c.misfit) : 0.0;
}

double StringSetEstimator::EnvelopeShare(const Component& c) const
{
    const double envelope = EnvelopeAt(c.string, c.k);
    const double magnitude = std::abs(c.a);
    const double margin = c.k == 1 ? kFirstPartialMargin : kSmoothMargin;
    if (!(envelope > 0.0) || magnitude <= margin * envelope)
    {
        return 1.0;
    }
    const double allowed = margin * envelope / magnitude;
    return allowed * allowed;
}

bool StringSetEstimator::NeighbourLines(std::size_t string, int k, double& shift,
                                        double& amplitude) const
{
    const double binWidth = kTwoPi / static_cast<double>(m_fftSize);
    const double resolution = kTwoPi / static_cast<double>(m_length);
    const StringState& s = m_strings[string];
    std::array<double, 2> shifts{};
    std::size_t found = 0;
    amplitude = 0.0;
    for (const int n : {k - 1, k + 1})
    {
        if (n < 1 || n > static_cast<int>(s.partials))
        {
            continue;
        }
        // The largest peak of the spectrum within the main lobe of the law's
        // partial: the line that partial's kernel reaches, and the string's
        // own only where no other string's partial lies there.
        const double law = PartialOmega(s, n);
        const double loOmega = law - kBandHalfWidth * resolution;
        const double hiOmega = law + kBandHalfWidth * resolution;
        bool crowded = false;
        for (std::size_t j = 0; j < m_componentCount && !crowded; ++j)
        {
            const Component& c = m_components[j];
            crowded = c.string != string && c.omega > loOmega && c.omega < hiOmega;
        }
        if (crowded)
        {
            continue;
        }
        const std::size_t lo =
            static_cast<std::size_t>(std::max(2.0, std::ceil(loOmega / binWidth)));
        const std::size_t hi = std::min(
            m_spectrum.size() - 3, static_cast<std::size_t>(std::max(0.0, hiOmega / binWidth)));
        std::size_t best = 0;
        double bestPower = 0.0;
        for (std::size_t m = lo; m <= hi; ++m)
        {
            const double power = std::norm(m_spectrum[m]);
            if (power > bestPower && power >= std::norm(m_spectrum[m - 1]) &&
                power >= std::norm(m_spectrum[m + 1]))
            {
                bestPower = power;
                best = m;
            }
        }
        if (best == 0)
        {
            continue;
        }
        // The peak between bins, from the parabola through the logarithms
        // of its three bins' powers.
        const double bin = static_cast<double>(best);
        const Peak vertex =
            InterpolatePeak({bin - 1.0, std::log(std::norm(m_spectrum[best - 1]) + 1e-300)},
                            {bin, std::log(bestPower)},
                            {bin + 1.0, std::log(std::norm(m_spectrum[best + 1]) + 1e-300)});
        shifts[found++] = binWidth * vertex.position / law - 1.0;
        amplitude = std::max(amplitude, std::sqrt(bestPower) / KernelValue(0.0));
    }
    if (found == 0 || (found == 2 && std::fabs(shifts[0] - shifts[1]) > CentsUp(kStrayCents) - 1.0))
    {
        return false;
    }
    shift = found == 2 ? 0.5 * (shifts[0] + shifts[1]) : shifts[0];
    return true;
}

double StringSetEstimator::StrayShare(std::size_t index)
{
    const Component& c = m_components[index];
    const double resolution = kTwoPi / static_cast<double>(m_length);
    const double binWidth = kTwoPi / static_cast<double>(m_fftSize);
    // The nearest partial of another string, either side.
    std::size_t other = m_componentCount;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t j = index; j-- > 0;)
    {
        if (m_components[j].string != c.string)
        {
            nearest = c.omega - m_components[j].omega;
            other = j;
            break;
        }
    }
    for (std::size_t j = index + 1; j < m_componentCount; ++j)
    {
        if (m_components[j].string != c.string)
        {
            if (m_components[j].omega - c.omega < nearest)
            {
                nearest = m_components[j].omega - c.omega;
                other = j;
            }
            break;
        }
    }
    if (other == m_componentCount)
    {
        return 0.0;
    }
    const Component& o = m_components[other];
    const double reach = o.omega * (CentsUp(kStrayCents) - 1.0);
    // Let stray, the other string's partial still keeps to its string's
    // envelope; without the envelope it proves nothing.
    double cap = kSmoothMargin * EnvelopeAt(o.string, o.k);
    // A string's partials stray from its law smoothly: where the lines of
    // the other string's neighbouring partials lie off its law (by one
    // amount, where both are seen), its partial between them lies that far
    // off too. Where the law's partial holds little beside those lines (no
    // line lies at the law), it is sought there, and may be as large as
    // those lines allow.
    double centre = o.omega;
    double shift = 0.0;
    double lineAmplitude = 0.0;
    const bool offLaw = NeighbourLines(o.string, o.k, shift, lineAmplitude) &&
                        kSmoothMargin * std::abs(o.a) < lineAmplitude;
    if (offLaw)
    {
        centre = o.omega * (1.0 + shift);
        nearest = std::fabs(c.omega - centre);
        cap = std::max(cap, kSmoothMargin * lineAmplitude);
    }
    if (nearest > reach || !(cap > 0.0))
    {
        return 0.0;
    }
    const double loOmega = std::min(c.omega, centre - reach) - kBandHalfWidth * resolution;
    const double hiOmega = std::max(c.omega, centre + reach) + kBandHalfWidth * resolution;
    const std::size_t lo = static_cast<std::size_t>(std::max(1.0, std::ceil(loOmega / binWidth)));
    const std::size_t hi = std::min(m_spectrum.size() - 2,
                                    static_cast<std::size_t>(std::max(0.0, hiOmega / binWidth)));
    if (hi < lo)
    {
        return 0.0;
    }
    // What the two partials explain: the residual with both put back.
    for (std::size_t m = lo; m <= hi; ++m)
    {
        const double theta = binWidth * static_cast<double>(m);
        std::complex<double> y = m_residual[m];
        for (const Component* p : {&c, &o})
        {
            std::complex<double> shape;
            std::complex<double> slope;
            PartialColumns(*p, theta, shape, slope);
            y += p->a * shape - std::complex<double>(0.0, p->alpha / resolution) * p->a * slope;
        }
        m_local[m - lo] = y;
    }
    // Both partials where their laws put them, and the other's alone there.
    double g11 = 0.0;
    double g12 = 0.0;
    double g22 = 0.0;
    std::complex<double> r1;
    std::complex<double> r2;
    for (std::size_t m = lo; m <= hi; ++m)
    {
        const double theta = binWidth * static_cast<double>(m);
        const double v1 = KernelValue(theta - c.omega);
        const double v2 = KernelValue(theta - o.omega);
        g11 += v1 * v1;
        g12 += v1 * v2;
        g22 += v2 * v2;
        r1 += v1 * m_local[m - lo];
        r2 += v2 * m_local[m - lo];
    }
    const double det = g11 * g22 - g12 * g12;
    if (!(det > 1e-9 * g11 * g22))
    {
        return 0.0;
    }
    const std::complex<double> a1 = (g22 * r1 - g12 * r2) / det;
    const std::complex<double> a2 = (g11 * r2 - g12 * r1) / det;
    const double both = Dot(a1, r1) + Dot(a2, r2);
    const double single = std::norm(r2) / g22;
    const double gain = both - single;
    if (!(gain > 0.0))
    {
        return 0.0;
    }
    // The other's partial alone anywhere within its reach, no larger than
    // its envelope allows.
    double stray = single;
    double bestStray = -1.0;
    double bestOmega = o.omega;
    std::complex<double> bestAmplitude;
    const int steps = std::max(1, static_cast<int>(std::ceil(reach / (kStrayStep * resolution))));
    for (int step = -steps; step <= steps; ++step)
    {
        const double omega = centre + reach * step / steps;
        double energy = 0.0;
        std::complex<double> along;
        for (std::size_t m = lo; m <= hi; ++m)
        {
            const double v = KernelValue(binWidth * static_cast<double>(m) - omega);
            energy += v * v;
            along += v * m_local[m - lo];
        }
        if (energy > 0.0)
        {
            const double amplitude = std::min(std::abs(along) / energy, cap);
            const double explained =
                2.0 * amplitude * std::abs(along) - amplitude * amplitude * energy;
            stray = std::max(stray, explained);
            if (explained > bestStray && std::abs(along) > 0.0)
            {
                bestStray = explained;
                bestOmega = omega;
                bestAmplitude = along / std::abs(along) * amplitude;
            }
        }
    }
    if (!offLaw || bestStray < 0.0)
    {
        return std::clamp((stray - single) / gain, 0.0, 1.0);
    }
    // Sought off its law, the other string's partial holds little at the
    // law, and what it explains there is no measure: the partial counts
    // only for what it explains beyond that partial where the other's lines
    // put it (nothing, where the line is the other's).
    std::complex<double> left;
    for (std::size_t m = lo; m <= hi; ++m)
    {
        const double theta = binWidth * static_cast<double>(m);
        left += KernelValue(theta - c.omega) *
                (m_local[m - lo] - bestAmplitude * KernelValue(theta - bestOmega));
    }
    const double unique = std::norm(left) / g11;
    return std::clamp(1.0 - unique / gain, 0.0, 1.0);
}

void StringSetEstimator::Judge()
{
    for (StringState& s : m_strings)
    {
        s.evidence = 0.0;
        s.ownEvidence = 0.0;
        s.sharedEvidence = 0.0;
    }
    // Above the highest partial fitted of a string whose partials go on
    // higher, its further partials are not in the model, and another
    // string's partial there could take one of them for its own: only
    // partials below count as evidence.
    double top = m_topHz;
    for (const StringState& s : m_strings)
    {
        if (s.active && s.partials == kMaxPartials)
        {
            top = std::min(top, PartialFrequency(s, static_cast<int>(kMaxPartials)) + 0.5 * s.f);
        }
    }
    const double topOmega = kTwoPi * top / m_fs;
    // A real string's partial is seldom one pure line (the string's two
    // planes of vibration sound two lines a fraction of a hertz apart), and
    // another string's partial right beside it can take what the model of
    // one line leaves: only partials clear of every other string's count.
    const double clear = kClearResolutions * kTwoPi / static_cast<double>(m_length);
    for (std::size_t j = 0; j < m_componentCount; ++j)
    {
        const Component& c = m_components[j];
        const bool clearBelow = j == 0 || c.omega - m_components[j - 1].omega >= clear ||
                                m_components[j - 1].string == c.string;
        const bool clearAbove = j + 1 == m_componentCount ||
                                m_components[j + 1].omega - c.omega >= clear ||
                                m_components[j + 1].string == c.string;
        if (c.omega < topOmega && clearBelow && clearAbove)
        {
            StringState& s = m_strings[c.string];
            double evidence = c.unique / (m_noise * c.misfit);
            // A string whose every partial lies near other strings' must
            // show its own series: a clear partial counts as far as the
            // string's envelope allows it (a line far above its neighbours
            // is another string's, the pluck's envelope is smooth), and
            // only for what the nearest other string's partial, let stray a
            // few cents, does not explain as well.
            if (!HasOwnPartials(s))
            {
                evidence *= EnvelopeShare(c) * (1.0 - StrayShare(j));
            }
            s.evidence += evidence;
            if ((s.own & (1u << c.k)) != 0)
            {
                s.ownEvidence += evidence;
            }
        }
        else if (c.omega < topOmega)
        {
            m_strings[c.string].sharedEvidence += SharedPeakEvidence(j);
        }
    }
    double strongest = 0.0;
    for (const StringState& s : m_strings)
    {
        if (s.active)
        {
            strongest = std::max(strongest, s.evidence);
        }
    }
    m_dropped = false;
    m_keptOnShared = false;
    for (StringState& s : m_strings)
    {
        if (!s.active)
        {
            continue;
        }
        // A string with partials no other can have must sound there: what
        // it finds elsewhere may be another string's.
        const bool hasOwn = HasOwnPartials(s);
        const bool ownSilent = hasOwn && s.ownEvidence < kEvidence;
        // A string whose every partial lies on another's keeps little clear
        // of them, and a group it shares with a peak the model splits
        // poorly leaves much unexplained: its clear partials can weigh
        // little beside the strongest string's although it sounds as loud.
        // Shared peaks beyond the other strings' envelopes then speak for
        // it. Its clear partials must still pass the first test: a string
        // not struck has nothing there. A string with partials of its own
        // must stand higher above the strongest's share.
        const bool weak = s.evidence < (hasOwn ? kOwnRelativePower : kRelativePower) * strongest;
        const bool keptOnShared = weak && s.sharedEvidence >= kEvidence;
        if (ownSilent || s.evidence < kEvidence || (weak && !keptOnShared))
        {
            s.active = false;
            m_dropped = true;
        }
        else if (keptOnShared)
        {
            m_keptOnShared = true;
        }
    }
}

bool StringSetEstimator::PartialPeak(std::size_t string, int k, const double* heldGlide,
                                     PeakFit& fit) const
{
    // With the fit done, the partial is fitted again with a frequency of its
    // own (and its amplitude and decay, by Gauss-Newton), together with the
    // amplitudes and decays of the other strings' partials within its main
    // lobe; the partials further off are subtracted as fitted. For the
    // first partial, those others clear of it get frequencies of their own
    // too: a sampled string's partial may lie a good part of a resolution
    // off its law (the bass low E's second beside the D's first), and held
    // there it would leave a residual on the partial's slope that makes
    // its peak seem unsure. How well the frame then tells the partial's
    // frequency is in the fit's variance: a partial of another string
    // right on it (the B string's first on the low E's third) leaves it
    // undetermined.
    const double resolution = kTwoPi / static_cast<double>(m_length);
    const double binWidth = kTwoPi / static_cast<double>(m_fftSize);
    std::size_t index = m_componentCount;
    for (std::size_t j = 0; j < m_componentCount; ++j)
    {
        if (m_components[j].string == string && m_components[j].k == k)
        {
            index = j;
            break;
        }
    }
    if (index == m_componentCount || !(std::norm(m_components[index].a) > 0.0))
    {
        return false;
    }
    const Component& first = m_components[index];
    // The partials fitted with it: this one, then those within its lobe
    // (for the first partial, those whose lobes reach its band).
    const double fittedWithin = (k == 1 ? kFirstPeakResolutions : kOwnPeakResolutions) * resolution;
    std::array<Component, kMaxGroup> local{};
    std::size_t count = 0;
    local[count++] = first;
    double loOmega = first.omega;
    double hiOmega = first.omega;
    for (std::size_t j = 0; j < m_componentCount; ++j)
    {
        const Component& c = m_components[j];
        if (j != index && std::fabs(c.omega - first.omega) < fittedWithin)
        {
            if (count == kMaxGroup)
            {
                return false;
            }
            local[count++] = c;
            loOmega = std::min(loOmega, c.omega);
            hiOmega = std::max(hiOmega, c.omega);
        }
    }
    const std::size_t lo = static_cast<std::size_t>(
        std::max(1.0, std::ceil((loOmega - kBandHalfWidth * resolution) / binWidth)));
    const std::size_t hi = std::min(
        m_spectrum.size() - 2,
        static_cast<std::size_t>(std::max(0.0, hiOmega + kBandHalfWidth * resolution) / binWidth));
    // Each partial's amplitude (two parts) and decay, and the frequencies of
    // this partial and of the others' clear of it by kDistinctResolutions:
    // closer, two lines' frequencies are not told apart, and the other's is
    // held at its law.
    std::array<std::size_t, kMaxGroup> freqOf{};
    std::size_t unknowns = kLocal * count;
    for (std::size_t j = 0; j < count; ++j)
    {
        const bool free = j == 0 || (k == 1 && std::fabs(local[j].omega - first.omega) >=
                                                   kDistinctResolutions * resolution);
        freqOf[j] = free ? unknowns++ : kMaxColumns;
    }
    // And its glide: a sampled note's pitch may glide through the frame,
    // and a partial gliding as e^(i beta t^2 / 2) adds -i beta / 2 W'' to a
    // steady one's spectrum, even about its frequency. Left out, that is a
    // shortfall of the model right where the frequency's column is large,
    // and makes the peak seem unsure although it moves the frequency
    // little. A glide moves every partial of a string by one ratio: the
    // first partial is given the glide its string's next partials show
    // (`heldGlide`), as a glide fitted to it alone would take in whatever
    // else lies beside it (a clipped input's products); those partials have
    // their own fitted where no other partial lies too close to tell it
    // from theirs. The frequency found is the partial's at the frame's
    // middle.
    bool clear = true;
    for (std::size_t j = 1; j < count; ++j)
    {
        clear = clear && freqOf[j] != kMaxColumns;
    }
    const std::size_t glideOf = clear && heldGlide == nullptr ? unknowns++ : kMaxColumns;
    // beta, radians per sample squared: the glide's relative rate times the
    // partial's frequency.
    double glide = heldGlide != nullptr ? *heldGlide * first.omega : 0.0;
    if (hi < lo + unknowns)
    {
        return false;
    }
    // The partials subtracted as fitted: the rest whose kernels reach the
    // band.
    const double reach = kBandHalfWidth * resolution;
    const auto begin = m_components.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(m_componentCount);
    const auto fromFixed =
        std::lower_bound(begin, end, binWidth * lo - reach,
                         [](const Component& c, double w) { return c.omega < w; });
    const std::complex<double> i(0.0, 1.0);
    // The frequencies' columns are per resolution.
    constexpr std::size_t kMaxUnknowns = (kLocal + 1) * kMaxGroup + 1;
    const std::size_t freq = freqOf[0];
    std::array<std::complex<double>, kMaxUnknowns> column{};
    // What the model leaves at bin m, and its columns there.
    const auto atBin = [&](std::size_t m)
    {
        const double theta = binWidth * static_cast<double>(m);
        std::complex<double> y = m_spectrum[m];
        for (auto c = fromFixed; c != end && c->omega < binWidth * hi + reach; ++c)
        {
            if (std::fabs(c->omega - first.omega) < fittedWithin)
            {
                continue;
            }
            std::complex<double> shape;
            std::complex<double> slope;
            PartialColumns(*c, theta, shape, slope);
            y -= c->a * shape - i * (c->alpha / resolution) * c->a * slope;
        }
        for (std::size_t j = 0; j < count; ++j)
        {
            const Component& c = local[j];
            double value = 0.0;
            double d1 = 0.0;
            double d2 = 0.0;
            KernelTriple(theta - c.omega, value, d1, d2);
            const std::complex<double> shape = value - c.alpha * c.alpha / 2.0 * d2;
            column[kLocal * j] = shape;
            column[kLocal * j + 1] = i * shape;
            column[kLocal * j + 2] = -i * c.a * d1 * resolution;
            if (freqOf[j] != kMaxColumns)
            {
                column[freqOf[j]] = -c.a * d1 * resolution;
            }
            y -= c.a * shape - i * c.alpha * c.a * d1;
            if (j == 0)
            {
                if (glideOf != kMaxColumns)
                {
                    column[glideOf] = -0.5 * i * c.a * d2 * resolution * resolution;
                }
                y += 0.5 * i * glide * c.a * d2;
            }
        }
        return y;
    };
    std::array<double, kMaxGroup> lawOmega{};
    for (std::size_t j = 0; j < count; ++j)
    {
        lawOmega[j] = local[j].omega;
    }
    // Levenberg-Marquardt steps: a step is kept only where it lowers the
    // band's squared residual, and the next is damped (towards a short
    // gradient step) where it does not. Where another string's partial
    // lies a fraction of a resolution from this one, the two lines'
    // amplitudes nearly trade for this one's frequency: undamped
    // Gauss-Newton steps overshoot there, and a fit stopped after a fixed
    // few leaves a misfit on the peak that the sandwich variance reads as
    // doubt about its frequency. So the fit runs until its steps no longer
    // change what it leaves or where the partial lies (or kMaxPeakPasses),
    // and the normal equations at the point kept give the variance.
    std::array<std::array<double, kMaxUnknowns>, kMaxUnknowns> g{};
    std::array<std::array<double, kMaxUnknowns>, kMaxUnknowns> trial{};
    std::array<double, kMaxUnknowns> r{};
    std::array<double, kMaxUnknowns> trialRhs{};
    std::array<Component, kMaxGroup> kept = local;
    double keptGlide = glide;
    double keptError = std::numeric_limits<double>::infinity();
    double damping = kStartDamping;
    double lastFreqStep = std::numeric_limits<double>::infinity();
    double growth = 2.0;
    double predicted = 0.0;
    // The partials above the first keep four plain Gauss-Newton steps:
    // their fits only say how far the law strays, and run further they find
    // the lines a clipped input's products lay beside them.
    const bool converge = k == 1;
    const int passes = converge ? kMaxPeakPasses : kPlainSteps + 1;
    if (!converge)
    {
        damping = 0.0;
    }
    for (int pass = 0; pass < passes; ++pass)
    {
        for (std::size_t p = 0; p < unknowns; ++p)
        {
            std::fill(trial[p].begin(), trial[p].begin() + static_cast<std::ptrdiff_t>(unknowns),
                      0.0);
        }
        std::fill(trialRhs.begin(), trialRhs.end(), 0.0);
        double error = 0.0;
        for (std::size_t m = lo; m <= hi; ++m)
        {
            const std::complex<double> y = atBin(m);
            error += std::norm(y);
            AddBin(column, y, unknowns, trial, trialRhs);
        }
        if (!converge || error < keptError)
        {
            // How much of the drop the linear model foresaw: near 1 the
            // damping shrinks (to a third), near 0 it grows (Nielsen's rule).
            const double ratio =
                std::isfinite(keptError) && predicted > 0.0 ? (keptError - error) / predicted : 1.0;
            const bool settled = converge && keptError - error <= kSettledShare * error &&
                                 std::fabs(lastFreqStep) <= kSettledStep;
            g = trial;
            r = trialRhs;
            kept = local;
            keptGlide = glide;
            keptError = error;
            const double t = 2.0 * ratio - 1.0;
            damping *= std::max(1.0 / 3.0, 1.0 - t * t * t);
            growth = 2.0;
            if (settled)
            {
                break;
            }
        }
        else
        {
            local = kept;
            glide = keptGlide;
            damping *= growth;
            growth *= 2.0;
            if (damping > kMaxDamping)
            {
                break;
            }
        }
        if (pass + 1 == passes)
        {
            break;
        }
        std::array<std::array<double, kMaxUnknowns>, kMaxUnknowns> system = g;
        AddRidge(system, unknowns);
        for (std::size_t p = 0; p < unknowns; ++p)
        {
            system[p][p] *= 1.0 + damping;
        }
        std::array<double, kMaxUnknowns> step = r;
        if (!CholeskySolve(system, step, unknowns, false))
        {
            return false;
        }
        // The drop the linearised model foresees: 2 step.r - step.G step,
        // with G step = r - damping diag(G) step.
        predicted = 0.0;
        for (std::size_t p = 0; p < unknowns; ++p)
        {
            predicted += step[p] * r[p] + damping * g[p][p] * step[p] * step[p];
        }
        for (std::size_t j = 0; j < count; ++j)
        {
            Component& c = local[j];
            c.a += std::complex<double>(step[kLocal * j], step[kLocal * j + 1]);
            c.alpha =
                std::clamp(c.alpha + step[kLocal * j + 2] * resolution, -resolution, resolution);
        }
        lastFreqStep = std::clamp(step[freq], -0.25, 0.25);
        local[0].omega += lastFreqStep * resolution;
        // At most a rise of about two resolutions over the frame (some 2
        // cents per 10 ms at 110 Hz): more than a note's attack glides.
        if (glideOf != kMaxColumns)
        {
            glide =
                std::clamp(glide + std::clamp(step[glideOf], -0.1, 0.1) * resolution * resolution,
                           -0.3 * resolution * resolution, 0.3 * resolution * resolution);
        }
        // Another string's partial moves within the reach a peak is taken
        // as the partial its law meant.
        for (std::size_t j = 1; j < count; ++j)
        {
            if (freqOf[j] != kMaxColumns)
            {
                local[j].omega = std::clamp(
                    local[j].omega + std::clamp(step[freqOf[j]], -0.25, 0.25) * resolution,
                    lawOmega[j] - kOwnPeakReach * resolution,
                    lawOmega[j] + kOwnPeakReach * resolution);
            }
        }
    }
    local = kept;
    glide = keptGlide;
    AddRidge(g, unknowns);
    if (!CholeskySolve(g, r, unknowns, false))
    {
        return false;
    }
    const double moved = (local[0].omega - first.omega) / resolution;
    if (!(std::fabs(moved) < kOwnPeakReach) || !(std::norm(local[0].a) > 0.0))
    {
        return false;
    }
    // The frequency's variance. From the noise alone: each real part of a
    // bin holds half the noise's power. And from what the model leaves,
    // bin by bin (the sandwich estimate, which holds however unevenly that
    // falls, each bin's share corrected for its leverage, MacKinnon and
    // White's HC2): a line of something not in the model beside the partial (a
    // product of a clipped input) leaves much where the frequency's column
    // is large, and makes the centre unsure, while the skirts of a sampled
    // note's partial, where the column is small, do not. Either is spread
    // by the window's transform over its equivalent noise bandwidth (and
    // the padding's bins).
    std::array<double, kMaxUnknowns> u{};
    u[freq] = 1.0;
    CholeskySolve(g, u, unknowns, true);
    double sandwich = 0.0;
    for (std::size_t m = lo; m <= hi; ++m)
    {
        const std::complex<double> y = atBin(m);
        std::complex<double> weight;
        std::array<double, kMaxUnknowns> re{};
        std::array<double, kMaxUnknowns> im{};
        for (std::size_t p = 0; p < unknowns; ++p)
        {
            weight += u[p] * column[p];
            re[p] = column[p].real();
            im[p] = column[p].imag();
        }
        // Each part's leverage: the fit bends towards what a bin holds the
        // more the fewer bins decide its unknowns, and the square of what it
        // leaves there understates what lies there by 1 - leverage.
        std::array<double, kMaxUnknowns> solvedRe = re;
        std::array<double, kMaxUnknowns> solvedIm = im;
        CholeskySolve(g, solvedRe, unknowns, true);
        CholeskySolve(g, solvedIm, unknowns, true);
        double leverageRe = 0.0;
        double leverageIm = 0.0;
        for (std::size_t p = 0; p < unknowns; ++p)
        {
            leverageRe += re[p] * solvedRe[p];
            leverageIm += im[p] * solvedIm[p];
        }
        const double keptRe = 1.0 - std::min(leverageRe, 0.9);
        const double keptIm = 1.0 - std::min(leverageIm, 0.9);
        sandwich += weight.real() * weight.real() * y.real() * y.real() / keptRe +
                    weight.imag() * weight.imag() * y.imag() * y.imag() / keptIm;
    }
    const double spread =
        kNoiseBandwidth * static_cast<double>(m_fftSize) / static_cast<double>(m_length);
    fit.moved = moved;
    fit.variance = spread * std::max(m_noise / 2.0 * u[freq], sandwich);
    fit.glide = glide / local[0].omega;
    fit.glideVariance = 0.0;
    if (glideOf != kMaxColumns)
    {
        std::array<double, kMaxUnknowns> v{};
        v[glideOf] = 1.0;
        CholeskySolve(g, v, unknowns, true);
        const double perRate = resolution * resolution / local[0].omega;
        fit.glideVariance = spread * m_noise / 2.0 * v[glideOf] * perRate * perRate;
    }
    return true;
}

double StringSetEstimator::LawStray(std::size_t string, double& glide) const
{
    // Each partial's distance from the law is its share of the law's error
    // plus its own noise. What the distances hold beyond their noise is the
    // spread of the law's error (DerSimonian and Laird's estimate of the
    // variance between studies, the law's own mean being 0): the sum of
    // the squared distances over their variances exceeds their number by
    // that spread times the sum of the weights. Only the excess beyond two
    // standard deviations of that sum's chance spread counts, so that
    // partials that keep to their law (a synthetic string, a string in
    // noise) show no stray.
    const StringState& s = m_strings[string];
    const double resolution = kTwoPi / static_cast<double>(m_length);
    double q = 0.0;
    double weights = 0.0;
    std::size_t n = 0;
    // A pitch glide moves every partial by one ratio: the string's glide is
    // the mean of its partials' relative rates, each weighed by its
    // precision.
    double glides = 0.0;
    double glideWeights = 0.0;
    const std::size_t top = std::min(kStrayPartials, s.partials);
    for (std::size_t k = 2; k <= top; ++k)
    {
        PeakFit fit;
        if (!PartialPeak(string, static_cast<int>(k), nullptr, fit) || !(fit.variance > 0.0))
        {
            continue;
        }
        // Relative to the partial's frequency, as cents are.
        const double relative = resolution / PartialOmega(s, static_cast<int>(k));
        const double d = fit.moved * relative;
        const double v = fit.variance * relative * relative;
        q += d * d / v;
        weights += 1.0 / v;
        ++n;
        if (fit.glideVariance > 0.0)
        {
            glides += fit.glide / fit.glideVariance;
            glideWeights += 1.0 / fit.glideVariance;
        }
    }
    glide = glideWeights > 0.0 ? glides / glideWeights : 0.0;
    const double count = static_cast<double>(n);
    const double chance = count + 2.0 * std::sqrt(2.0 * count);
    return n > 0 ? std::max(0.0, (q - chance) / weights) : 0.0;
}

void StringSetEstimator::ReadFirstPeaks()
{
    // Each string's next partials first, for how far its law errs and how
    // its pitch glides; then its first partial, gliding so.
    const double resolution = kTwoPi / static_cast<double>(m_length);
    for (std::size_t i = 0; i < m_strings.size(); ++i)
    {
        StringState& s = m_strings[i];
        s.firstPeak = false;
        if (!s.active)
        {
            continue;
        }
        double glide = 0.0;
        s.lawStray = LawStray(i, glide);
        PeakFit fit;
        s.firstPeak = PartialPeak(i, 1, &glide, fit) && fit.variance > 0.0;
        s.firstMoved = fit.moved;
        s.firstVariance = fit.variance;
        if (s.firstPeak)
        {
            const double relative = resolution / PartialOmega(s, 1);
            const double d = s.firstMoved * relative;
            s.firstExcess = std::max(0.0, d * d - s.firstVariance * relative * relative);
        }
    }
}

double StringSetEstimator::OthersFirstStray(std::size_t string)
{
    // The strings of one instrument, sampled or real, tend to stand off
    // their laws alike (their first partials pulled by the same bridge and
    // body, or by the same processing of the samples): the strings whose
    // first partials are clear say how far the law may err for one whose
    // first partial the frame tells poorly. The median, so that one
    // string's law gone wrong (a string whose partials the fit mistook)
    // speaks for none of the others; the string itself is left out, as its
    // own distance is what the threshold is to judge. A sounding string
    // whose first partial has no peak of its own near its law (another
    // string's partial on it) counts as showing none: it is the limit of a
    // peak told ever more poorly, whose distance beyond its variance falls
    // to 0, and left out it would leave the median to the strings standing
    // furthest off.
    m_sortScratch.clear();
    for (std::size_t i = 0; i < m_strings.size(); ++i)
    {
        if (i != string && m_strings[i].active)
        {
            m_sortScratch.push_back(m_strings[i].firstPeak ? m_strings[i].firstExcess : 0.0);
        }
    }
    if (m_sortScratch.empty())
    {
        return 0.0;
    }
    const auto middle =
        m_sortScratch.begin() + static_cast<std::ptrdiff_t>(m_sortScratch.size() / 2);
    std::nth_element(m_sortScratch.begin(), middle, m_sortScratch.end());
    return *middle;
}

bool StringSetEstimator::ReadFirstPartial(std::size_t string, double pooled, double& omega) const
{
    // A sampled or real string's partials keep to no single stiff-string
    // law: a fit of all its partials may put the first a few cents off its
    // own peak, and the first partial's frequency is what a tuner reads on
    // the string alone. Where another string's partial lies right on it,
    // the peak's variance says so, and the law, from the string's other
    // partials, reads it.
    const double resolution = kTwoPi / static_cast<double>(m_length);
    const StringState& s = m_strings[string];
    if (!s.firstPeak)
    {
        return false;
    }
    const double moved = s.firstMoved;
    const double variance = s.firstVariance;
    const double law = PartialOmega(s, 1);
    // How far the peak lies from the law is the law's error plus the
    // peak's noise. Of the distance, what the noise cannot explain is taken
    // (the distance d shrunk towards the law by t^2 / d, a garrote with
    // threshold t), so a string that keeps to its law (a synthetic one, a
    // string in heavy noise) keeps the law's precision from all its
    // partials, and one whose first partial stands measurably off it is
    // read at its own peak. Without other evidence the threshold is two
    // standard deviations of the noise. Where the string's other partials
    // show its law erring by a spread s, the law's error is as likely at
    // the first partial, and the threshold is that of a Laplace prior of
    // that spread, sqrt(2) variance / s: the further the law errs, the less
    // the peak is shrunk towards it. The other strings' first partials
    // (`pooled`) may show such a spread as well.
    const double relative = resolution / law;
    const double stray = std::max(s.lawStray, pooled) / (relative * relative);
    const double threshold =
        stray > 0.0 ? std::min(4.0 * variance, 2.0 * variance * variance / stray) : 4.0 * variance;
    const double shrink = std::max(0.0, 1.0 - threshold / (moved * moved));
    omega = law + shrink * moved * resolution;
    return true;
}

const std::vector<StringPitch>& StringSetEstimator::Estimate(const std::vector<double>& frame,
                                                             double samplingFrequency,
                                                             const std::vector<double>& targets)
{
    m_readings.assign(targets.size(), StringPitch{});
    for (StringState& s : m_strings)
    {
        s = StringState{};
    }
    m_componentCount = 0;
    std::fill(m_amplitudes.begin(), m_amplitudes.end(), 0.0);
    std::fill(m_decays.begin(), m_decays.end(), 0.0);
    if (!Prepare(frame, samplingFrequency))
    {
        return m_readings;
    }
    const double resolutionHz = m_fs / static_cast<double>(m_length);
    const std::size_t strings = std::min(targets.size(), m_maxStrings);
    double lowest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < strings; ++i)
    {
        StringState& s = m_strings[i];
        s.target = targets[i];
        // Below a few resolutions the partial meets its own mirror image.
        if (!(std::isfinite(s.target) && s.target / CentsUp(kSearchCents) > 6.0 * resolutionHz &&
              s.target * CentsUp(kSearchCents) < m_topHz))
        {
            continue;
        }
        s.active = true;
        s.b = kStartStiffness;
        s.f = s.target / std::sqrt(1.0 + s.b);
        while (s.partials < kMaxPartials &&
               (s.partials + 1) * s.target * CentsUp(kSearchCents) *
                       std::sqrt(1.0 + kMaxStiffness * (s.partials + 1) * (s.partials + 1) / 4.0) <
                   m_topHz)
        {
            ++s.partials;
        }
        lowest = std::min(lowest, s.target);
    }
    if (!std::isfinite(lowest))
    {
        return m_readings;
    }

    // The noise in one bin: the median of the band's bins is noise however
    // many partials sound (they fill few bins of a long frame).
    const std::size_t from = static_cast<std::size_t>(lowest / 2.0 / m_binHz);
    const std::size_t to = std::min(m_spectrum.size(), static_cast<std::size_t>(m_topHz / m_binHz));
    m_sortScratch.clear();
    for (std::size_t m = from; m < to; ++m)
    {
        m_sortScratch.push_back(std::norm(m_spectrum[m]));
    }
    if (m_sortScratch.empty())
    {
        return m_readings;
    }
    const auto middle =
        m_sortScratch.begin() + static_cast<std::ptrdiff_t>(m_sortScratch.size() / 2);
    std::nth_element(m_sortScratch.begin(), middle, m_sortScratch.end());
    // The median of an exponentially distributed power is ln 2 of its mean;
    // a floor keeps a noiseless frame's evidence finite.
    m_noise = std::max(*middle / std::log(2.0), 1e-24);

    // The partials of each string that no other string's search range
    // reaches (with a margin for the window's main lobe): only there is a
    // string's own energy sure to be its own.
    for (std::size_t i = 0; i < strings; ++i)
    {
        StringState& s = m_strings[i];
        for (std::size_t k = 1; s.active && k <= s.partials; ++k)
        {
            const double lo =
                k * s.target / CentsUp(kSearchCents) - kDistinctResolutions * resolutionHz;
            const double hi = k * s.target * CentsUp(kSearchCents) *
                                  std::sqrt(1.0 + kMaxStiffness * k * k / 4.0) +
                              kDistinctResolutions * resolutionHz;
            bool reached = false;
            for (std::size_t t = 0; t < strings && !reached; ++t)
            {
                const StringState& o = m_strings[t];
                for (std::size_t j = 1; t != i && o.active && j <= o.partials && !reached; ++j)
                {
                    reached = j * o.target * CentsUp(kSearchCents) *
                                      std::sqrt(1.0 + kMaxStiffness * j * j / 4.0) >
                                  lo &&
                              j * o.target / CentsUp(kSearchCents) < hi;
                }
            }
            if (!reached)
            {
                s.own |= 1u << k;
            }
        }
    }

    // Starts. First the strings with partials of their own, from those
    // alone, fitted together on them; then the others, on what all of those
    // strings' partials leave of the spectrum (estimate and cancel).
    m_seedOrder.clear();
    for (std::size_t i = 0; i < strings; ++i)
    {
        StringState& s = m_strings[i];
        if (s.active && !HasOwnPartials(s))
        {
            m_seedOrder.push_back(i);
            s.active = false;
        }
    }
    std::copy(m_spectrum.begin(), m_spectrum.end(), m_residual.begin());
    for (std::size_t i = 0; i < strings; ++i)
    {
        if (m_strings[i].active)
        {
            SeedString(i);
        }
    }
    Refine(3, kMaxPartials, true);
    CollectComponents(kMaxPartials, false);
    FitGroups(true);
    for (std::size_t i : m_seedOrder)
    {
        m_strings[i].active = true;
        SeedString(i);
        m_strings[i].active = false;
    }
    for (std::size_t i : m_seedOrder)
    {
        m_strings[i].active = true;
    }
    // The strings without partials of their own were started without each
    // other: one string's partial not yet fitted may have lured another.
    // Each is started again on what all the others, fitted, leave.
    if (!m_seedOrder.empty())
    {
        Refine(3, kFirstPartials, false);
        ReseedShared();
    }
    Refine(4, kFirstPartials, false);
    Judge();
    // A string found silent may have held partials of a shared string,
    // which then started elsewhere: the shared strings start again on what
    // the strings still sounding leave.
    if (m_dropped && !m_seedOrder.empty())
    {
        for (std::size_t i : m_seedOrder)
        {
            m_strings[i].active = true;
        }
        ReseedShared();
        Refine(4, kFirstPartials, false);
        Judge();
    }
    // A string found silent leaves the others' fits; what it took must be
    // fitted again without it. A string kept for the peaks it shares was
    // fitted on the few partials clear of them, weighed little, and wants
    // the steps on all partials too.
    bool again = m_dropped || m_keptOnShared;
    for (int round = 0; round < 3 && again; ++round)
    {
        Refine(3, kMaxPartials, false);
        Judge();
        again = m_dropped;
    }
    // The readings are taken from the partials of the strings still
    // sounding, fitted without those found silent last.
    if (m_dropped)
    {
        CollectComponents(kMaxPartials, false);
        FitGroups(true);
    }

    ReadFirstPeaks();
    for (std::size_t i = 0; i < strings; ++i)
    {
        const StringState& s = m_strings[i];
        if (!s.active)
        {
            continue;
        }
        StringPitch& r = m_readings[i];
        r.sounding = true;
        double omega = 0.0;
        r.frequency = ReadFirstPartial(i, OthersFirstStray(i), omega) ? omega * m_fs / kTwoPi
                                                                      : s.f * std::sqrt(1.0 + s.b);
        r.inharmonicity = s.b;
        // A partial of amplitude A gives a = A / 2 times the kernel.
        double sumSquares = 0.0;
        for (std::size_t j = 0; j < m_componentCount; ++j)
        {
            if (m_components[j].string == i)
            {
                sumSquares += 4.0 * std::norm(m_components[j].a) / 2.0;
            }
        }
        r.strength = std::sqrt(sumSquares) * m_scale;
    }
    return m_readings;
}
