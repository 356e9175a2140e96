#include "analysis/analysis_names.h"
#include "analysis/spectral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
const double kPiRadians = std::acos(-1.0);
constexpr double kSpectralRate = 44100.0;

void ExpectAllNear(const std::vector<double>& actual, const std::vector<double>& expected,
                   double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "i=" << i;
    }
}

TEST(GetWindowType, MatchesExactNamesOnly)
{
    const struct
    {
        std::string name;
        int type;
    } cases[] = {
        {AnalysisNames::kRectangular, WINDOW_RECTANGULAR},
        {AnalysisNames::kHanning, WINDOW_HANNING},
        {AnalysisNames::kHamming, WINDOW_HAMMING},
        {AnalysisNames::kBlackman, WINDOW_BLACKMAN},
        {AnalysisNames::kBlackmanHarris, WINDOW_BLACKMAN_HARRIS},
        {"hanning", WINDOW_RECTANGULAR},
        {"Blackman Harris", WINDOW_RECTANGULAR},
        {"Hanning ", WINDOW_RECTANGULAR},
        {"", WINDOW_RECTANGULAR},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetWindowType(c.name), c.type) << '"' << c.name << '"';
    }
}

TEST(MakeWindow, FiveCoefficients)
{
    const struct
    {
        int type;
        std::vector<double> expected;
    } cases[] = {
        {WINDOW_HANNING, {0.0, 0.5, 1.0, 0.5, 0.0}},
        {WINDOW_HAMMING, {0.076, 0.538, 1.0, 0.538, 0.076}},
        {WINDOW_BLACKMAN, {0.0, 0.34, 1.0, 0.34, 0.0}},
        {WINDOW_BLACKMAN_HARRIS, {0.00006, 0.21747, 1.0, 0.21747, 0.00006}},
        {WINDOW_RECTANGULAR, {1.0, 1.0, 1.0, 1.0, 1.0}},
        {7, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {-1, {0.0, 0.0, 0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("window type " + std::to_string(c.type));
        ExpectAllNear(MakeWindow(c.type, 5), c.expected, 1e-12);
    }
}

TEST(MakeWindow, DegenerateLengths)
{
    EXPECT_EQ(MakeWindow(WINDOW_HANNING, 1), std::vector<double>{1.0});
    EXPECT_EQ(MakeWindow(WINDOW_BLACKMAN_HARRIS, 1), std::vector<double>{1.0});
    EXPECT_EQ(MakeWindow(9, 1), std::vector<double>{0.0});
    EXPECT_TRUE(MakeWindow(WINDOW_HANNING, 0).empty());
    EXPECT_TRUE(MakeWindow(WINDOW_HANNING, -3).empty());
    ExpectAllNear(MakeWindow(WINDOW_HANNING, 2), {0.0, 0.0}, 1e-15);
}

TEST(ApplyWindow, MultipliesSampleBySample)
{
    ExpectAllNear(ApplyWindow({2.0, 4.0, 6.0, 8.0, 10.0}, WINDOW_HANNING),
                  {0.0, 2.0, 6.0, 4.0, 0.0}, 1e-12);
    EXPECT_TRUE(ApplyWindow({}, WINDOW_HAMMING).empty());
}

TEST(KeptWindow, IsTheWindowOfTheTypeAndLengthAskedFor)
{
    // The kept window must follow every change of type or length, back and
    // forth, and stay what MakeWindow makes.
    const std::pair<int, int> asked[] = {
        {WINDOW_HANNING, 64},         {WINDOW_HANNING, 64}, {WINDOW_BLACKMAN_HARRIS, 64},
        {WINDOW_BLACKMAN_HARRIS, 65}, {WINDOW_HANNING, 64}, {WINDOW_RECTANGULAR, 1},
        {WINDOW_HAMMING, 0},          {WINDOW_HAMMING, 64},
    };
    for (const auto& [type, n] : asked)
    {
        EXPECT_EQ(KeptWindow(type, n), MakeWindow(type, n)) << "type " << type << " n " << n;
        std::vector<double> x(static_cast<std::size_t>(n), 2.0);
        ApplyWindow(x, type, x);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            EXPECT_EQ(x[i], 2.0 * KeptWindow(type, n)[i]);
        }
    }
}

// Coefficient a1 as the textbook writes it, with C = 1 / tan(pi fc / fs).
double TextbookA1(double fc, double fs, double r)
{
    const double c = 1.0 / std::tan(kPiRadians * fc / fs);
    return 1.0 / (1.0 + r * c + c * c);
}

TEST(LowPassFilter, UnitGainAtZeroHertz)
{
    const std::vector<double> x(4096, 0.8);
    const auto y = LowPassFilter(x, 600.0, kSpectralRate, 1.0);
    ASSERT_EQ(y.size(), x.size());
    EXPECT_NEAR(y.front(), TextbookA1(600.0, kSpectralRate, 1.0) * 0.8, 1e-15);
    EXPECT_NEAR(y.back(), 0.8, 1e-9);
}

TEST(LowPassFilter, ButterworthIsThreeDecibelsDownAtTheCutoff)
{
    // Steady state of a sine at the cut-off, measured after the transient.
    const double fc = 1000.0;
    std::vector<double> x(8192);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        x[i] = std::sin(2.0 * kPiRadians * fc * static_cast<double>(i) / kSpectralRate);
    }
    const auto y = LowPassFilter(x, fc, kSpectralRate, kButterworthDamping);
    double peak = 0.0;
    for (std::size_t i = 4096; i < y.size(); ++i)
    {
        peak = std::max(peak, std::abs(y[i]));
    }
    EXPECT_NEAR(peak, 1.0 / std::sqrt(2.0), 2e-3);
}

TEST(LowPassFilter, DampingIsClamped)
{
    std::mt19937 generator(5u);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> x(512);
    for (auto& value : x)
    {
        value = uniform(generator);
    }
    EXPECT_EQ(LowPassFilter(x, 600.0, kSpectralRate, 5.0),
              LowPassFilter(x, 600.0, kSpectralRate, kButterworthDamping));
    EXPECT_EQ(LowPassFilter(x, 600.0, kSpectralRate, 0.01),
              LowPassFilter(x, 600.0, kSpectralRate, 0.1));
    EXPECT_NE(LowPassFilter(x, 600.0, kSpectralRate, 0.5),
              LowPassFilter(x, 600.0, kSpectralRate, 0.1));
}

TEST(LowPassFilter, CutoffsWithoutAStableFilterPassTheFrame)
{
    const std::vector<double> x = {1.0, -2.0, 3.0, 0.5, -0.25};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double fc;
        double fs;
    } cases[] = {
        {0.0, kSpectralRate},
        {-600.0, kSpectralRate},
        {kSpectralRate / 2.0, kSpectralRate},
        {kSpectralRate, kSpectralRate},
        {inf, kSpectralRate},
        {nan, kSpectralRate},
        {600.0, 0.0},
        {600.0, -kSpectralRate},
        {600.0, nan},
        {600.0, inf},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(LowPassFilter(x, c.fc, c.fs, 1.0), x) << "fc=" << c.fc << " fs=" << c.fs;
    }
}

TEST(RemoveDcAndRumble, KeepsTheToneAndDropsOffsetAndRumble)
{
    // A tone at 440 Hz riding on a DC offset, and on 3 Hz rumble too. With a
    // 20 Hz cut-off the tone comes out as it went in (its phase moves by
    // under three degrees, the filter's start adds a little): from the
    // frame's start with the offset alone,
    // once the filter has settled (the frame's mean is not the rumble's
    // value at its start) with the rumble. Without a usable cut-off only the
    // mean goes.
    std::vector<double> tone(8192);
    std::vector<double> offset(tone.size());
    std::vector<double> rumble(tone.size());
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        const double t = static_cast<double>(i) / kSpectralRate;
        tone[i] = std::sin(2.0 * kPiRadians * 440.0 * t);
        offset[i] = tone[i] + 0.3;
        rumble[i] = offset[i] + 0.5 * std::sin(2.0 * kPiRadians * 3.0 * t);
    }
    const auto worstAfter = [&](const std::vector<double>& x, std::size_t from)
    {
        std::vector<double> y;
        RemoveDcAndRumble(x, 20.0, kSpectralRate, y);
        EXPECT_EQ(y.size(), x.size());
        double worst = 0.0;
        for (std::size_t i = from; i < y.size(); ++i)
        {
            worst = std::max(worst, std::fabs(y[i] - tone[i]));
        }
        return worst;
    };
    EXPECT_LT(worstAfter(offset, 0), 0.1);
    EXPECT_LT(worstAfter(rumble, 2048), 0.15);

    double mean = 0.0;
    for (const double v : rumble)
    {
        mean += v / static_cast<double>(rumble.size());
    }
    std::vector<double> y;
    RemoveDcAndRumble(rumble, 0.0, kSpectralRate, y);
    for (std::size_t i = 0; i < y.size(); i += 1000)
    {
        EXPECT_NEAR(y[i], rumble[i] - mean, 1e-12);
    }
}

TEST(RemoveRumble, OfTheCentredFrameIsRemoveDcAndRumbleOfTheFrame)
{
    // Callers that take the mean off themselves rely on getting exactly what
    // RemoveDcAndRumble gives, in place or not, with a filter or without.
    std::mt19937 random(5u);
    std::normal_distribution<double> noise(0.25, 1.0);
    std::vector<double> x(1000);
    for (double& v : x)
    {
        v = noise(random);
    }
    double mean = 0.0;
    for (const double v : x)
    {
        mean += v;
    }
    mean /= static_cast<double>(x.size());
    std::vector<double> centred(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        centred[i] = x[i] - mean;
    }
    for (const double cutoff : {20.0, 0.0, kSpectralRate})
    {
        std::vector<double> expected;
        RemoveDcAndRumble(x, cutoff, kSpectralRate, expected);
        std::vector<double> y;
        RemoveRumble(centred, cutoff, kSpectralRate, y);
        EXPECT_EQ(y, expected) << "cut-off " << cutoff;
        std::vector<double> inPlace = centred;
        RemoveRumble(inPlace, cutoff, kSpectralRate, inPlace);
        EXPECT_EQ(inPlace, expected) << "cut-off " << cutoff;
    }
}

TEST(LowPassFilter, ExtremeButValidCutoffsStayFinite)
{
    std::vector<double> x(1024, 1.0);
    for (const double fc : {1e-300, 1e-9, kSpectralRate / 2.0 - 1e-6})
    {
        for (const double y : LowPassFilter(x, fc, kSpectralRate, 1.0))
        {
            ASSERT_TRUE(std::isfinite(y)) << "fc=" << fc;
        }
    }
}

TEST(Autocorrelation, OfOnesIsOnes)
{
    ExpectAllNear(Autocorrelation(std::vector<double>(256, 1.0)), std::vector<double>(256, 1.0),
                  1e-12);
}

TEST(Autocorrelation, OfACosineIsHalfTheCosine)
{
    const std::size_t n = 1024;
    std::vector<double> x(n);
    std::vector<double> expected(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        x[i] = std::cos(2.0 * kPiRadians * 8.0 * static_cast<double>(i) / n);
        expected[i] = 0.5 * x[i];
    }
    ExpectAllNear(Autocorrelation(x), expected, 1e-12);
}

TEST(Autocorrelation, EqualsTheCircularSum)
{
    std::mt19937 generator(3u);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const std::size_t n = 64;
    std::vector<double> x(n);
    for (auto& value : x)
    {
        value = uniform(generator);
    }
    std::vector<double> expected(n, 0.0);
    for (std::size_t k = 0; k < n; ++k)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            expected[k] += x[i] * x[(i + k) % n] / n;
        }
    }
    ExpectAllNear(Autocorrelation(x), expected, 1e-13);
}

struct PeakCase
{
    const char* name;
    std::vector<double> v;
    int from;
    int to;
    double threshold; // FindPeaks only
    std::vector<Peak> expected;
};

void ExpectPeaks(const std::vector<Peak>& actual, const std::vector<Peak>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ(actual[i].position, expected[i].position) << "peak " << i;
        EXPECT_EQ(actual[i].value, expected[i].value) << "peak " << i;
    }
}

TEST(FindMaximum, Cases)
{
    const PeakCase cases[] = {
        {"first element", {5, 1, 2}, 0, 3, 0, {{0, 5}}},
        {"tie keeps the earlier", {1, 5, 5, 2}, 0, 4, 0, {{1, 5}}},
        {"end not examined", {1, 2, 9}, 0, 3, 0, {{1, 2}}},
        {"end far beyond", {1, 2, 9}, 0, 100, 0, {{1, 2}}},
        {"negative from raised", {7, 2, 3}, -4, 3, 0, {{0, 7}}},
        {"inner range", {9, 1, 4, 2, 9}, 1, 4, 0, {{2, 4}}},
        {"empty range keeps from", {3, 8}, 1, 1, 0, {{1, 8}}},
        {"from outside", {3, 8}, 2, 5, 0, {{-1, -1}}},
        {"empty vector", {}, 0, 0, 0, {{-1, -1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectPeaks({FindMaximum(c.v, c.from, c.to)}, c.expected);
    }
}

TEST(FindPeaks, Cases)
{
    const PeakCase cases[] = {
        {"lower neighbour below threshold", {0, 1, 3, 1, 0, 2, 0}, 0, 7, 0.5, {{2, 3}}},
        {"plateau", {0, 2, 2, 0}, 0, 4, 0.0, {}},
        {"all peaks, increasing", {0, 2, 1, 3, 0, 4, 1}, 0, 7, 0.0, {{1, 2}, {3, 3}, {5, 4}}},
        {"peak below threshold", {0, 2, 1, 3, 0}, 0, 5, 2.5, {}},
        {"at from not reported", {0, 5, 1, 4, 0}, 1, 5, 0.0, {{3, 4}}},
        {"at to not reported", {0, 5, 1, 4, 0}, 0, 3, 0.0, {{1, 5}}},
        {"to beyond the end", {0, 1, 0, 1, 0}, 0, 99, 0.0, {{1, 1}, {3, 1}}},
        {"negative from", {0, 1, 0}, -3, 3, 0.0, {{1, 1}}},
        {"negative values", {-5, -1, -4}, 0, 3, -10.0, {{1, -1}}},
        {"empty range", {0, 1, 0}, 2, 1, 0.0, {}},
        {"empty vector", {}, 0, 10, 0.0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectPeaks(FindPeaks(c.v, c.from, c.to, c.threshold), c.expected);
    }
}

TEST(InterpolatePeak, Cases)
{
    const struct
    {
        const char* name;
        std::vector<Peak> points;
        Peak expected;
    } cases[] = {
        {"symmetric", {{4, 1}, {5, 3}, {6, 1}}, {5, 3}},
        {"leaning right", {{4, 1}, {5, 3}, {6, 2}}, {5.0 + 1.0 / 6.0, 3.0 + 1.0 / 24.0}},
        {"leaning left", {{4, 2}, {5, 3}, {6, 1}}, {5.0 - 1.0 / 6.0, 3.0 + 1.0 / 24.0}},
        {"collinear", {{4, 1}, {5, 2}, {6, 3}}, {5, 2}},
        {"two points", {{4, 1}, {5, 3}}, {-1, -1}},
        {"four points", {{4, 1}, {5, 3}, {6, 1}, {7, 0}}, {-1, -1}},
        {"none", {}, {-1, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Peak p = InterpolatePeak(c.points);
        EXPECT_NEAR(p.position, c.expected.position, 1e-12);
        EXPECT_NEAR(p.value, c.expected.value, 1e-12);
    }
}

TEST(ComparePeaksDescending, SortsByDecreasingValue)
{
    std::vector<Peak> peaks = {{1, 0.5}, {2, 3.0}, {3, -1.0}, {4, 2.0}};
    std::sort(peaks.begin(), peaks.end(), ComparePeaksDescending);
    ExpectPeaks(peaks, {{2, 3.0}, {4, 2.0}, {1, 0.5}, {3, -1.0}});
    EXPECT_FALSE(ComparePeaksDescending({1, 2.0}, {2, 2.0}));
}
} // namespace
