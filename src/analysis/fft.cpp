#include "analysis/fft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// The first stages of a real input's transform (blocks of up to 2^8 points)
// run on two blocks at once, packed as the real and imaginary parts of one
// complex block, and are separated afterwards through the symmetry
// X[L - k] = conj(X[k]) of a real block's transform. The twiddle factors
// below carry the small, length-dependent error of their recurrence, which
// makes that symmetry hold only to about 1e-13 of the largest bin for
// 256-point blocks and worse for longer ones (3e-11 at 4096 points), so
// longer blocks would no longer give the spectrum a complex input gives.
constexpr int kPackedStageBits = 8;

// Twiddle factors of every stage for one direction, grown on demand and kept
// for the thread's next transforms. The stage of half-length m (blocks of 2m
// points) holds m factors at offset m - 1, so one table serves every
// transform length up to the longest seen.
//
// The factors come from the three-term recurrence
// t(j) = 2 cos(delta) t(j-1) - t(j-2), seeded with the values at -delta and
// -2 delta, as they always have: the recurrence's rounding, small as it is,
// shapes every result, and callers compare spectra and frequencies from one
// version of the program with another.
class StageTwiddles
{
public:
    explicit StageTwiddles(double numerator) : m_numerator(numerator) {}

    // Makes sure the stages of half-length up to `half` (a power of two) are
    // present.
    void Cover(std::size_t half)
    {
        if (half <= m_covered)
        {
            return;
        }
        m_real.resize(2 * half - 1);
        m_imag.resize(2 * half - 1);
        for (std::size_t m = m_covered == 0 ? 1 : 2 * m_covered; m <= half; m *= 2)
        {
            const double delta = m_numerator / static_cast<double>(2 * m);
            const double w = 2.0 * std::cos(delta);
            double ar2 = std::cos(-2.0 * delta);
            double ar1 = std::cos(delta);
            double ai2 = std::sin(-2.0 * delta);
            double ai1 = std::sin(-delta);
            for (std::size_t j = 0; j < m; ++j)
            {
                const double ar0 = w * ar1 - ar2;
                ar2 = ar1;
                ar1 = ar0;
                const double ai0 = w * ai1 - ai2;
                ai2 = ai1;
                ai1 = ai0;
                m_real[m - 1 + j] = ar0;
                m_imag[m - 1 + j] = ai0;
            }
        }
        m_covered = half;
    }

    const double* Real(std::size_t half) const { return m_real.data() + (half - 1); }
    const double* Imag(std::size_t half) const { return m_imag.data() + (half - 1); }

private:
    double m_numerator;
    std::size_t m_covered = 0;
    std::vector<double> m_real;
    std::vector<double> m_imag;
};

// What a thread's transforms keep from one call to the next: the twiddle
// factors of both directions, the bit-reversal permutation of every length
// used and the packed half-length arrays of the real-input path. Per thread,
// so transforms on different threads never wait for or disturb each other.
class TransformCache
{
public:
    static TransformCache& ThisThread()
    {
        thread_local TransformCache cache;
        return cache;
    }

    const StageTwiddles& Twiddles(int direction, std::size_t n)
    {
        StageTwiddles& twiddles = direction == FFT::kInverse ? m_inverse : m_forward;
        twiddles.Cover(n / 2);
        return twiddles;
    }

    // rev[p] is p with its `bits` low bits in reverse order.
    const std::uint32_t* BitReversal(int bits)
    {
        std::vector<std::uint32_t>& rev = m_bitReversal[static_cast<std::size_t>(bits)];
        if (rev.empty())
        {
            const std::size_t n = std::size_t{1} << bits;
            rev.resize(n);
            rev[0] = 0;
            // Reversing p amounts to reversing p / 2 and putting p's lowest
            // bit on top.
            for (std::size_t p = 1; p < n; ++p)
            {
                rev[p] = static_cast<std::uint32_t>((rev[p >> 1] >> 1) | ((p & 1u) << (bits - 1)));
            }
        }
        return rev.data();
    }

    // Two arrays of `size` values for the packed real input, contents
    // unspecified.
    void Packed(std::size_t size, double*& real, double*& imag)
    {
        if (m_packedReal.size() < size)
        {
            m_packedReal.resize(size);
            m_packedImag.resize(size);
        }
        real = m_packedReal.data();
        imag = m_packedImag.data();
    }

private:
    TransformCache() = default;

    StageTwiddles m_forward{-kTwoPi};
    StageTwiddles m_inverse{kTwoPi};
    // Indexed by the number of bits; lengths beyond 2^32 would not fit in
    // memory anyway.
    std::array<std::vector<std::uint32_t>, 33> m_bitReversal;
    std::vector<double> m_packedReal;
    std::vector<double> m_packedImag;
};

// Two doubles side by side, the SSE2 width every x86-64 processor has (the
// compiler maps it onto other vector units or scalar code elsewhere). The
// butterflies below handle neighbouring points of a stage together and
// compute exactly what they would compute one by one.
using Lanes = double __attribute__((vector_size(16)));

template <typename T> T Load(const double* p);

template <> double Load<double>(const double* p)
{
    return *p;
}

template <> Lanes Load<Lanes>(const double* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store(double* p, double v)
{
    *p = v;
}

void Store(double* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

// One radix-2 butterfly on (a, b) with twiddle w: a + w b, a - w b, with
// the operations in the order the transform has always used.
template <typename T> inline void Butterfly(T& ar, T& ai, T& br, T& bi, T wr, T wi)
{
    const T tr = wr * br - wi * bi;
    const T ti = wr * bi + wi * br;
    br = ar - tr;
    bi = ai - ti;
    ar = ar + tr;
    ai = ai + ti;
}

// One stage: blocks of 2m points, butterflies (j, j + m) with twiddle j.
template <typename T>
void Radix2Pass(double* re, double* im, std::size_t n, std::size_t m, const double* wr,
                const double* wi)
{
    constexpr std::size_t kStep = sizeof(T) / sizeof(double);
    for (std::size_t s = 0; s < n; s += 2 * m)
    {
        for (std::size_t j = 0; j < m; j += kStep)
        {
            const std::size_t a = s + j;
            const std::size_t b = a + m;
            T ar = Load<T>(re + a);
            T ai = Load<T>(im + a);
            T br = Load<T>(re + b);
            T bi = Load<T>(im + b);
            Butterfly(ar, ai, br, bi, Load<T>(wr + j), Load<T>(wi + j));
            Store(re + a, ar);
            Store(im + a, ai);
            Store(re + b, br);
            Store(im + b, bi);
        }
    }
}

// The stages of half-length m and 2m together: each group of four points
// j, j + m, j + 2m, j + 3m of a 4m-point block goes through both stages'
// butterflies while it is in registers, which halves the passes over memory
// and leaves every butterfly's arithmetic as it is.
template <typename T>
void FusedPass(double* re, double* im, std::size_t n, std::size_t m, const StageTwiddles& twiddles)
{
    constexpr std::size_t kStep = sizeof(T) / sizeof(double);
    const double* ur = twiddles.Real(m);
    const double* ui = twiddles.Imag(m);
    const double* vr = twiddles.Real(2 * m);
    const double* vi = twiddles.Imag(2 * m);
    for (std::size_t s = 0; s < n; s += 4 * m)
    {
        for (std::size_t j = 0; j < m; j += kStep)
        {
            const std::size_t p0 = s + j;
            const std::size_t p1 = p0 + m;
            const std::size_t p2 = p1 + m;
            const std::size_t p3 = p2 + m;
            T r0 = Load<T>(re + p0);
            T i0 = Load<T>(im + p0);
            T r1 = Load<T>(re + p1);
            T i1 = Load<T>(im + p1);
            T r2 = Load<T>(re + p2);
            T i2 = Load<T>(im + p2);
            T r3 = Load<T>(re + p3);
            T i3 = Load<T>(im + p3);
            const T wr = Load<T>(ur + j);
            const T wi = Load<T>(ui + j);
            Butterfly(r0, i0, r1, i1, wr, wi);
            Butterfly(r2, i2, r3, i3, wr, wi);
            Butterfly(r0, i0, r2, i2, Load<T>(vr + j), Load<T>(vi + j));
            Butterfly(r1, i1, r3, i3, Load<T>(vr + j + m), Load<T>(vi + j + m));
            Store(re + p0, r0);
            Store(im + p0, i0);
            Store(re + p1, r1);
            Store(im + p1, i1);
            Store(re + p2, r2);
            Store(im + p2, i2);
            Store(re + p3, r3);
            Store(im + p3, i3);
        }
    }
}

// The stages of half-length from ... to / 2 on n bit-reversed points, two at
// a time where possible.
void RunStages(double* re, double* im, std::size_t n, std::size_t from, std::size_t to,
               const StageTwiddles& twiddles)
{
    constexpr std::size_t kLanes = sizeof(Lanes) / sizeof(double);
    std::size_t m = from;
    while (m < to)
    {
        const bool wide = m % kLanes == 0;
        if (2 * m < to)
        {
            if (wide)
            {
                FusedPass<Lanes>(re, im, n, m, twiddles);
            }
            else
            {
                FusedPass<double>(re, im, n, m, twiddles);
            }
            m *= 4;
        }
        else
        {
            if (wide)
            {
                Radix2Pass<Lanes>(re, im, n, m, twiddles.Real(m), twiddles.Imag(m));
            }
            else
            {
                Radix2Pass<double>(re, im, n, m, twiddles.Real(m), twiddles.Imag(m));
            }
            m *= 2;
        }
    }
}

int BitCount(std::size_t n)
{
    // For a power of two the lowest set bit is also the only one, so its
    // position is the number of index bits.
    int bits = 0;
    while (((n >> bits) & 1u) == 0)
    {
        ++bits;
    }
    return bits;
}

// An input of n values, real[i * stride] and, unless imag is null,
// imag[i * stride] for i < imagCount (zero beyond).
struct Input
{
    const double* real;
    const double* imag;
    std::size_t stride;
    std::size_t imagCount;
};

// True when every imaginary value is zero, so the input is real.
bool IsReal(const Input& in)
{
    for (std::size_t i = 0; i < in.imagCount; ++i)
    {
        if (in.imag[i * in.stride] != 0.0)
        {
            return false;
        }
    }
    return true;
}

// Fills re and im with the n points source(p) delivers for each position p of
// the permuted order and runs the stages of half-length 1 ... to / 2 on
// them. When there are at least two such stages, the first two are done on
// each group of four points as it is read, saving a pass over memory.
template <typename Source>
void PermuteAndRunStages(const Source& source, std::size_t n, std::size_t to,
                         const StageTwiddles& twiddles, double* re, double* im)
{
    if (to < 4)
    {
        for (std::size_t p = 0; p < n; ++p)
        {
            source(p, re[p], im[p]);
        }
        RunStages(re, im, n, 1, to, twiddles);
        return;
    }

    const double ur = twiddles.Real(1)[0];
    const double ui = twiddles.Imag(1)[0];
    const double v0r = twiddles.Real(2)[0];
    const double v0i = twiddles.Imag(2)[0];
    const double v1r = twiddles.Real(2)[1];
    const double v1i = twiddles.Imag(2)[1];
    for (std::size_t p = 0; p < n; p += 4)
    {
        double r0;
        double i0;
        double r1;
        double i1;
        double r2;
        double i2;
        double r3;
        double i3;
        source(p, r0, i0);
        source(p + 1, r1, i1);
        source(p + 2, r2, i2);
        source(p + 3, r3, i3);
        Butterfly(r0, i0, r1, i1, ur, ui);
        Butterfly(r2, i2, r3, i3, ur, ui);
        Butterfly(r0, i0, r2, i2, v0r, v0i);
        Butterfly(r1, i1, r3, i3, v1r, v1i);
        re[p] = r0;
        im[p] = i0;
        re[p + 1] = r1;
        im[p + 1] = i1;
        re[p + 2] = r2;
        im[p + 2] = i2;
        re[p + 3] = r3;
        im[p + 3] = i3;
    }
    RunStages(re, im, n, 4, to, twiddles);
}

void ComplexTransform(const Input& in, std::size_t n, int direction, double* re, double* im)
{
    TransformCache& cache = TransformCache::ThisThread();
    const std::uint32_t* rev = cache.BitReversal(BitCount(n));
    const StageTwiddles& twiddles = cache.Twiddles(direction, n);
    if (in.imagCount == n)
    {
        const auto source = [&](std::size_t p, double& r, double& i)
        {
            const std::size_t at = rev[p] * in.stride;
            r = in.real[at];
            i = in.imag[at];
        };
        PermuteAndRunStages(source, n, n, twiddles, re, im);
    }
    else
    {
        const auto source = [&](std::size_t p, double& r, double& i)
        {
            r = in.real[rev[p] * in.stride];
            i = rev[p] < in.imagCount ? in.imag[rev[p] * in.stride] : 0.0;
        };
        PermuteAndRunStages(source, n, n, twiddles, re, im);
    }
}

// Lanes in the opposite order.
Lanes Reversed(Lanes v)
{
    return Lanes{v[1], v[0]};
}

// Splits the packed transform z of two real blocks into the first block's
// transform A (to ar, ai) and the second's B (to ar + L, ai + L).
// A[L-k] = conj A[k] and B[L-k] = conj B[k] exactly, since a - b is -(b - a)
// in floating point, so each mirrored pair is computed once; bins 0 and L/2
// are their own mirror images, whose imaginary parts stay +0.
void SeparateBlocks(const double* zr, const double* zi, std::size_t block, double* ar, double* ai)
{
    double* br = ar + block;
    double* bi = ai + block;
    const auto separate = [&](std::size_t k, std::size_t mirror)
    {
        ar[k] = (zr[k] + zr[mirror]) * 0.5;
        ai[k] = (zi[k] - zi[mirror]) * 0.5;
        br[k] = (zi[k] + zi[mirror]) * 0.5;
        bi[k] = (zr[mirror] - zr[k]) * 0.5;
    };
    separate(0, 0);
    if (block == 1)
    {
        return;
    }
    const std::size_t middle = block / 2;
    separate(middle, middle);

    constexpr std::size_t kLanes = sizeof(Lanes) / sizeof(double);
    const Lanes kOneHalf = {0.5, 0.5};
    std::size_t k = 1;
    for (; k + kLanes <= middle; k += kLanes)
    {
        // Points k, k + 1 and their mirrors L - k, L - k - 1.
        const std::size_t mirror = block - k - (kLanes - 1);
        const Lanes r = Load<Lanes>(zr + k);
        const Lanes i = Load<Lanes>(zi + k);
        const Lanes rm = Reversed(Load<Lanes>(zr + mirror));
        const Lanes im = Reversed(Load<Lanes>(zi + mirror));
        const Lanes sumR = (r + rm) * kOneHalf;
        const Lanes differenceI = (i - im) * kOneHalf;
        const Lanes sumI = (i + im) * kOneHalf;
        const Lanes differenceR = (rm - r) * kOneHalf;
        Store(ar + k, sumR);
        Store(ai + k, differenceI);
        Store(br + k, sumI);
        Store(bi + k, differenceR);
        Store(ar + mirror, Reversed(sumR));
        Store(ai + mirror, Reversed(-differenceI));
        Store(br + mirror, Reversed(sumI));
        Store(bi + mirror, Reversed(-differenceR));
    }
    for (; k < middle; ++k)
    {
        const std::size_t mirror = block - k;
        separate(k, mirror);
        ar[mirror] = ar[k];
        ai[mirror] = -ai[k];
        br[mirror] = br[k];
        bi[mirror] = -bi[k];
    }
}

// A real input of n >= 2 values. After the bit-reversal permutation the
// first stages work within blocks of L points, each a real sequence; block
// 2q goes into the real and block 2q + 1 into the imaginary part of packed
// block q, so those stages run on n / 2 complex points. The two blocks'
// transforms are then separated, A[k] = (Z[k] + conj Z[L-k]) / 2 and
// B[k] = (Z[k] - conj Z[L-k]) / 2i, and the remaining stages run on all n.
void RealTransform(const Input& in, std::size_t n, int direction, double* re, double* im)
{
    TransformCache& cache = TransformCache::ThisThread();
    const int bits = BitCount(n);
    const std::uint32_t* rev = cache.BitReversal(bits);
    const StageTwiddles& twiddles = cache.Twiddles(direction, n);
    const int packedBits = bits - 1 < kPackedStageBits ? bits - 1 : kPackedStageBits;
    const std::size_t block = std::size_t{1} << packedBits;
    const std::size_t half = n / 2;

    double* zr = nullptr;
    double* zi = nullptr;
    cache.Packed(half, zr, zi);
    // Packed point P = qL + k comes from point 2qL + k of the permuted order
    // (block 2q) and from the same point of block 2q + 1.
    const auto source = [&](std::size_t p, double& r, double& i)
    {
        const std::size_t even = p + (p & ~(block - 1));
        r = in.real[rev[even] * in.stride];
        i = in.real[rev[even + block] * in.stride];
    };
    PermuteAndRunStages(source, half, block, twiddles, zr, zi);

    for (std::size_t q = 0; q < half; q += block)
    {
        SeparateBlocks(zr + q, zi + q, block, re + 2 * q, im + 2 * q);
    }
    RunStages(re, im, n, block, n, twiddles);
}

// The transform of `in` (n values) into re and im, which hold n values each.
void Transform(const Input& in, std::size_t n, int direction, RealInputPath realInput, double* re,
               double* im)
{
    if (!IsPowerOfTwo(n))
    {
        std::fill(re, re + n, 0.0);
        std::fill(im, im + n, 0.0);
        return;
    }
    // A zero imaginary part, passed or left out, takes the real-input path
    // unless the caller asks for the complex one, so one signal gets one
    // spectrum however it is handed over.
    if (n == 1)
    {
        re[0] = in.real[0];
        im[0] = in.imagCount > 0 ? in.imag[0] : 0.0;
    }
    else if (realInput == RealInputPath::kPacked && IsReal(in))
    {
        RealTransform(in, n, direction, re, im);
    }
    else
    {
        ComplexTransform(in, n, direction, re, im);
    }

    if (direction == FFT::kInverse)
    {
        // Exact: n is a power of two.
        const double scale = 1.0 / static_cast<double>(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            re[i] *= scale;
            im[i] *= scale;
        }
    }
}
} // namespace

bool IsPowerOfTwo(std::size_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

FFT::FFT(const std::vector<double>& real, const std::vector<double>& imag, int direction,
         RealInputPath realInput)
{
    TransformInto(real, imag, direction, m_real, m_imag, realInput);
}

FFT::FFT(const std::vector<std::complex<double>>& data, int direction)
    : m_real(data.size()), m_imag(data.size())
{
    // std::complex<double> is laid out as two doubles, real part first, and
    // an array of them may be read as an array of doubles.
    const double* values = reinterpret_cast<const double*>(data.data());
    const Input in{values, values + 1, 2, data.size()};
    Transform(in, data.size(), direction, RealInputPath::kPacked, m_real.data(), m_imag.data());
}

std::vector<double> FFT::GetOutput(int part) const
{
    return part == kRealPart ? m_real : m_imag;
}

std::vector<std::complex<double>> FFT::GetComplexOutput() const
{
    std::vector<std::complex<double>> result(m_real.size());
    for (std::size_t i = 0; i < m_real.size(); ++i)
    {
        result[i] = {m_real[i], m_imag[i]};
    }
    return result;
}

std::vector<double> FFT::GetMagnitude(int scale) const
{
    std::vector<double> result;
    MagnitudeInto(m_real, m_imag, scale, result);
    return result;
}

void TransformInto(const std::vector<double>& real, const std::vector<double>& imag, int direction,
                   std::vector<double>& outReal, std::vector<double>& outImag,
                   RealInputPath realInput)
{
    const std::size_t n = real.size();
    outReal.resize(n);
    outImag.resize(n);
    const Input in{real.data(), imag.data(), 1, imag.size() < n ? imag.size() : n};
    Transform(in, n, direction, realInput, outReal.data(), outImag.data());
}

void MagnitudeInto(const std::vector<double>& real, const std::vector<double>& imag, int scale,
                   std::vector<double>& magnitude)
{
    const std::size_t n = real.size();
    const double size = static_cast<double>(n);
    magnitude.resize(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        const double value = std::sqrt(real[k] * real[k] + imag[k] * imag[k]) / size;
        magnitude[k] = scale == FFT::kDecibel ? 20.0 * std::log10(value) : value;
    }
}
