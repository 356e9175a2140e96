#include "analysis/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
const double kPi = std::acos(-1.0);

// O(N^2) reference with the same sign and scaling conventions as FFT.
std::vector<std::complex<double>> NaiveDft(const std::vector<std::complex<double>>& x, bool inverse)
{
    const std::size_t n = x.size();
    const double sign = inverse ? 1.0 : -1.0;
    std::vector<std::complex<double>> result(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        std::complex<double> sum = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            // Reducing k * i modulo n keeps the reference's angles small and
            // therefore accurate.
            const double angle = sign * 2.0 * kPi * static_cast<double>((k * i) % n) / n;
            sum += x[i] * std::polar(1.0, angle);
        }
        result[k] = inverse ? sum / static_cast<double>(n) : sum;
    }
    return result;
}

std::vector<std::complex<double>> RandomComplex(std::size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<std::complex<double>> x(n);
    for (auto& value : x)
    {
        value = {uniform(generator), uniform(generator)};
    }
    return x;
}

class FftAgainstNaiveDft : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(FftAgainstNaiveDft, MatchesInBothDirections)
{
    const std::size_t n = GetParam();
    const auto input = RandomComplex(n, 378272u + static_cast<unsigned>(n));
    // The recurrence for the twiddle factors loses a little accuracy with the
    // stage length; a bound growing with N still catches any wrong bin.
    const double tolerance = 1e-12 * static_cast<double>(n) + 1e-12;

    for (const bool inverse : {false, true})
    {
        const auto expected = NaiveDft(input, inverse);
        const auto actual = FFT(input, inverse ? FFT::kInverse : FFT::kForward).GetComplexOutput();
        ASSERT_EQ(actual.size(), n);
        for (std::size_t k = 0; k < n; ++k)
        {
            EXPECT_NEAR(actual[k].real(), expected[k].real(), tolerance)
                << "N=" << n << " k=" << k << " inverse=" << inverse;
            EXPECT_NEAR(actual[k].imag(), expected[k].imag(), tolerance)
                << "N=" << n << " k=" << k << " inverse=" << inverse;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FftAgainstNaiveDft,
                         ::testing::Values(1, 2, 4, 8, 16, 32, 128, 512, 2048));

TEST(Fft, LengthOneLeavesTheValueInBothDirections)
{
    for (const int direction : {FFT::kForward, FFT::kInverse})
    {
        const FFT fft({2.5}, {-1.5}, direction);
        EXPECT_EQ(fft.GetOutput(FFT::kRealPart), std::vector<double>{2.5});
        EXPECT_EQ(fft.GetOutput(FFT::kImagPart), std::vector<double>{-1.5});
    }
}

TEST(Fft, EmptyImaginaryInputMeansZeros)
{
    const auto input = RandomComplex(256, 7u);
    std::vector<double> real;
    for (const auto& value : input)
    {
        real.push_back(value.real());
    }
    const FFT withEmpty(real, {}, FFT::kForward);
    const FFT withZeros(real, std::vector<double>(real.size(), 0.0), FFT::kForward);
    EXPECT_EQ(withEmpty.GetOutput(FFT::kRealPart), withZeros.GetOutput(FFT::kRealPart));
    EXPECT_EQ(withEmpty.GetOutput(FFT::kImagPart), withZeros.GetOutput(FFT::kImagPart));
}

TEST(Fft, ConstantInputGoesToBinZero)
{
    const std::size_t n = 64;
    const double c = 0.75;
    const FFT fft(std::vector<double>(n, c), {}, FFT::kForward);
    const auto spectrum = fft.GetComplexOutput();
    EXPECT_NEAR(spectrum[0].real(), n * c, 1e-12);
    EXPECT_NEAR(spectrum[0].imag(), 0.0, 1e-12);
    for (std::size_t k = 1; k < n; ++k)
    {
        EXPECT_NEAR(std::abs(spectrum[k]), 0.0, 1e-12) << "k=" << k;
    }
}

TEST(Fft, CosineAtBinFiveGivesTwoLines)
{
    const std::size_t n = 1024;
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        x[i] = std::cos(2.0 * kPi * 5.0 * static_cast<double>(i) / n);
    }
    const FFT fft(x, {}, FFT::kForward);
    const auto real = fft.GetOutput(FFT::kRealPart);
    const auto imag = fft.GetOutput(FFT::kImagPart);
    const auto magnitude = fft.GetMagnitude(FFT::kLinear);
    const auto level = fft.GetMagnitude(FFT::kDecibel);
    for (std::size_t k = 0; k < n; ++k)
    {
        const bool line = k == 5 || k == n - 5;
        EXPECT_NEAR(real[k], line ? n / 2.0 : 0.0, 1e-9) << "k=" << k;
        EXPECT_NEAR(imag[k], 0.0, 1e-9) << "k=" << k;
        EXPECT_NEAR(magnitude[k], line ? 0.5 : 0.0, 1e-12) << "k=" << k;
        if (line)
        {
            EXPECT_NEAR(level[k], 20.0 * std::log10(0.5), 1e-9);
        }
    }
}

// The recurrence for the twiddle factors costs accuracy that grows with the
// transform length (measured round-trip error about 4e-12 at 1024 points,
// 5e-11 at 4096 and 1.4e-8 at 65536 for inputs in [-1, 1]), far below what
// the estimators can notice; the bounds leave a few times that.
class FftRoundTrip : public ::testing::TestWithParam<std::pair<std::size_t, double>>
{
};

TEST_P(FftRoundTrip, ForwardThenInverseRestoresTheInput)
{
    const auto [n, tolerance] = GetParam();
    const auto input = RandomComplex(n, 11u);
    std::vector<double> real;
    for (const auto& value : input)
    {
        real.push_back(value.real());
    }
    const auto spectrum = FFT(real, {}, FFT::kForward).GetComplexOutput();
    const FFT back(spectrum, FFT::kInverse);
    const auto restoredReal = back.GetOutput(FFT::kRealPart);
    const auto restoredImag = back.GetOutput(FFT::kImagPart);
    for (std::size_t i = 0; i < real.size(); ++i)
    {
        ASSERT_NEAR(restoredReal[i], real[i], tolerance) << "N=" << n << " i=" << i;
        ASSERT_NEAR(restoredImag[i], 0.0, tolerance) << "N=" << n << " i=" << i;
    }
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, FftRoundTrip,
                         ::testing::Values(std::make_pair(std::size_t{1024}, 2e-11),
                                           std::make_pair(std::size_t{4096}, 2e-10),
                                           std::make_pair(std::size_t{65536}, 1e-7)));

// A real input takes a path of its own (two real blocks packed into one
// complex one); by linearity, the transforms of x and y must add up to the
// complex path's transform of x + iy. Lengths 1 and 2 have no packed stages,
// 512 and beyond pack blocks shorter than the transform.
TEST(Fft, RealInputsAddUpToTheComplexTransform)
{
    for (const std::size_t n : {1u, 2u, 4u, 8u, 64u, 512u, 4096u, 16384u})
    {
        const auto input = RandomComplex(n, 5150u + static_cast<unsigned>(n));
        std::vector<double> x;
        std::vector<double> y;
        for (const auto& value : input)
        {
            x.push_back(value.real());
            y.push_back(value.imag());
        }
        for (const int direction : {FFT::kForward, FFT::kInverse})
        {
            const auto z = FFT(input, direction).GetComplexOutput();
            const auto fx = FFT(x, {}, direction).GetComplexOutput();
            const auto fy = FFT(y, {}, direction).GetComplexOutput();
            double largest = 0.0;
            double worst = 0.0;
            for (std::size_t k = 0; k < n; ++k)
            {
                largest = std::max(largest, std::abs(z[k]));
                worst = std::max(worst,
                                 std::abs(fx[k] + std::complex<double>(0.0, 1.0) * fy[k] - z[k]));
            }
            EXPECT_LE(worst, 1e-12 * largest) << "N=" << n << " direction=" << direction;
        }
    }
}

// The complex path computes i x exactly as i times x (every butterfly's
// products and sums only change sign and place), so a real input asked
// through the complex path must match the imaginary input i x to the bit;
// the packed path's rounding differs in the last bits.
TEST(Fft, RealInputThroughTheComplexPathKeepsItsRounding)
{
    const std::size_t n = 4096;
    std::vector<double> x;
    for (const auto& value : RandomComplex(n, 31u))
    {
        x.push_back(value.real());
    }
    for (const int direction : {FFT::kForward, FFT::kInverse})
    {
        const FFT real(x, {}, direction, RealInputPath::kComplex);
        const FFT imaginary(std::vector<double>(n, 0.0), x, direction);
        const auto re = real.GetOutput(FFT::kRealPart);
        const auto im = real.GetOutput(FFT::kImagPart);
        const auto rotatedRe = imaginary.GetOutput(FFT::kRealPart);
        const auto rotatedIm = imaginary.GetOutput(FFT::kImagPart);
        for (std::size_t k = 0; k < n; ++k)
        {
            ASSERT_EQ(re[k], rotatedIm[k]) << "k=" << k << " direction=" << direction;
            ASSERT_EQ(im[k], -rotatedRe[k]) << "k=" << k << " direction=" << direction;
        }
    }
}

// Twiddle factors and permutations are kept per thread and grow with the
// longest transform; neither the order of lengths nor the thread may change
// a single bit of a result.
TEST(Fft, ResultsDoNotDependOnEarlierLengthsOrTheThread)
{
    const std::vector<std::size_t> lengths = {4096, 16, 65536, 4096, 2, 16, 65536};
    const auto transform = [](std::size_t n)
    {
        std::vector<double> real;
        std::vector<double> imag;
        for (const auto& value : RandomComplex(n, 77u))
        {
            real.push_back(value.real());
            imag.push_back(value.imag());
        }
        const FFT spectrum(real, {}, FFT::kForward);
        const FFT signal(real, imag, FFT::kInverse);
        return std::vector<std::vector<double>>{
            spectrum.GetOutput(FFT::kRealPart), spectrum.GetOutput(FFT::kImagPart),
            signal.GetOutput(FFT::kRealPart), signal.GetOutput(FFT::kImagPart)};
    };

    // Each length first on a thread of its own, which starts without tables.
    std::map<std::size_t, std::vector<std::vector<double>>> fresh;
    for (const std::size_t n : lengths)
    {
        if (fresh.count(n) == 0)
        {
            std::thread([&] { fresh[n] = transform(n); }).join();
        }
    }
    // Then in turn on this thread, and on several threads at once.
    for (const std::size_t n : lengths)
    {
        EXPECT_EQ(transform(n), fresh[n]) << "N=" << n;
    }
    std::vector<std::vector<std::vector<std::vector<double>>>> concurrent(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < concurrent.size(); ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (std::size_t i = 0; i < lengths.size(); ++i)
                {
                    concurrent[t].push_back(transform(lengths[(i + t) % lengths.size()]));
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (std::size_t t = 0; t < concurrent.size(); ++t)
    {
        for (std::size_t i = 0; i < lengths.size(); ++i)
        {
            const std::size_t n = lengths[(i + t) % lengths.size()];
            EXPECT_EQ(concurrent[t][i], fresh[n]) << "thread " << t << " N=" << n;
        }
    }
}

TEST(Fft, DecibelMagnitudeOfAnEmptyBinIsMinusInfinity)
{
    const auto level =
        FFT(std::vector<double>(8, 0.0), {}, FFT::kForward).GetMagnitude(FFT::kDecibel);
    for (const double value : level)
    {
        EXPECT_EQ(value, -std::numeric_limits<double>::infinity());
    }
}

TEST(Fft, EveryNonzeroPartSelectsTheImaginaryPart)
{
    const FFT fft({1.0, 2.0, 3.0, 4.0}, {}, FFT::kForward);
    const auto imag = fft.GetComplexOutput();
    for (const int part : {1, -1, 7})
    {
        const auto output = fft.GetOutput(part);
        ASSERT_EQ(output.size(), imag.size());
        for (std::size_t k = 0; k < imag.size(); ++k)
        {
            EXPECT_EQ(output[k], imag[k].imag()) << "part=" << part << " k=" << k;
        }
    }
    // Bin 1 of (1, 2, 3, 4) is -2 + 2i: the imaginary part is not all zero,
    // so the comparison above can tell the parts apart.
    EXPECT_NEAR(imag[1].imag(), 2.0, 1e-12);
}

TEST(Fft, LengthsThatAreNotPowersOfTwoGiveZeros)
{
    for (const std::size_t n : {0u, 3u, 6u, 1000u})
    {
        const FFT fft(std::vector<double>(n, 1.0), {}, FFT::kForward);
        EXPECT_EQ(fft.GetOutput(FFT::kRealPart), std::vector<double>(n, 0.0)) << "N=" << n;
        EXPECT_EQ(fft.GetOutput(FFT::kImagPart), std::vector<double>(n, 0.0)) << "N=" << n;
    }
}

TEST(Fft, IsPowerOfTwo)
{
    for (const std::size_t n : {1u, 2u, 1024u, 65536u})
    {
        EXPECT_TRUE(IsPowerOfTwo(n)) << n;
    }
    for (const std::size_t n : {0u, 3u, 1000u, 65535u})
    {
        EXPECT_FALSE(IsPowerOfTwo(n)) << n;
    }
}
} // namespace
