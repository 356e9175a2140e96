#pragma once

#include <complex>
#include <cstddef>
#include <vector>

// True for 1, 2, 4, 8, ...; the only lengths the transform below accepts.
bool IsPowerOfTwo(std::size_t n);

// How an input whose imaginary part is zero (left out, or all zeros) is
// transformed.
enum class RealInputPath
{
    // The first stages run on two real blocks packed into one complex block:
    // about half their work. The result differs from the complex path's in
    // the last bits, by less than 1e-12 of the largest bin.
    kPacked,
    // Like any complex input, for callers that depend on exactly that
    // rounding.
    kComplex,
};

// One complex Fourier transform of double data (radix-2, decimation in time),
// computed by the constructor and handed out through the accessors. Twiddle
// factors and permutations are computed once per length and thread and kept
// for the next transform; a real input takes a shorter path unless asked not
// to (RealInputPath).
//
// Conventions: the forward transform is X[k] = sum_n x[n] e^(-2 pi i k n / N),
// unscaled; the inverse is x[n] = (1/N) sum_k X[k] e^(+2 pi i k n / N), so an
// inverse of a forward transform returns the input within rounding.
//
// N is the number of real input values and must be a power of two. Any other
// length (0 included) is not transformed: the result is then N zeros, so a
// bad frame length read from the settings can never make the transform loop
// or read past its input. Callers that care test IsPowerOfTwo first.
//
// Each object is built for one transform on one thread and then only read.
class FFT
{
public:
    // Values for the direction argument. Every value other than kInverse is
    // treated as forward.
    static constexpr int kForward = 0;
    static constexpr int kInverse = 1;

    // Values for GetOutput's part argument; every nonzero value selects the
    // imaginary part.
    static constexpr int kRealPart = 0;
    static constexpr int kImagPart = 1;

    // Values for GetMagnitude's scale argument; every value other than
    // kDecibel gives the linear magnitude.
    static constexpr int kLinear = 0;
    static constexpr int kDecibel = 1;

    // imag is either empty (an all-zero imaginary input) or holds at least
    // real.size() values, of which the first real.size() are read. Missing
    // values of a shorter imag are taken as zero.
    FFT(const std::vector<double>& real, const std::vector<double>& imag, int direction,
        RealInputPath realInput = RealInputPath::kPacked);
    FFT(const std::vector<std::complex<double>>& data, int direction);

    // A copy of the real part for kRealPart (0), of the imaginary part for any
    // other value.
    std::vector<double> GetOutput(int part) const;

    std::vector<std::complex<double>> GetComplexOutput() const;

    // |X[k]| / N for each bin, for both directions; with kDecibel the level
    // 20 log10 of that value (minus infinity for an exactly zero bin).
    std::vector<double> GetMagnitude(int scale) const;

private:
    std::vector<double> m_real;
    std::vector<double> m_imag;
};

// The transform FFT's constructor computes, written into the caller's
// vectors (resized to real.size(), their memory kept), for callers that
// transform frame after frame. outReal and outImag must be other vectors
// than real and imag.
void TransformInto(const std::vector<double>& real, const std::vector<double>& imag, int direction,
                   std::vector<double>& outReal, std::vector<double>& outImag,
                   RealInputPath realInput = RealInputPath::kPacked);

// What FFT::GetMagnitude gives for a transform held as its real and
// imaginary parts (of equal length), written into `magnitude`, which may be
// either of them.
void MagnitudeInto(const std::vector<double>& real, const std::vector<double>& imag, int scale,
                   std::vector<double>& magnitude);
