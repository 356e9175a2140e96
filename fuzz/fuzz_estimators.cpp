// Every estimator through FundamentalContext, with an arbitrary frame, an
// arbitrary fundamental of the frame before and arbitrary settings: names
// from the vocabularies or any text, numbers that may be anything a double
// can hold (NaN and infinities too).
#include "analysis/analysis_names.h"
#include "analysis/fundamental_context.h"
#include "analysis/fundamental_strategy.h"
#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kMaxLog2Length = 13; // frames up to 8192 samples

double AnyDouble(FuzzedDataProvider& input)
{
    const std::uint64_t bits = input.ConsumeIntegral<std::uint64_t>();
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Mostly values of the kind a settings dialog allows, so the estimators get
// past their checks; sometimes anything at all.
double Setting(FuzzedDataProvider& input, double low, double high)
{
    if (input.ConsumeIntegralInRange(0, 3) == 0)
    {
        return AnyDouble(input);
    }
    return input.ConsumeFloatingPointInRange(low, high);
}

template <std::size_t N>
std::string Name(FuzzedDataProvider& input, const std::array<const char*, N>& names)
{
    if (input.ConsumeIntegralInRange(0, 7) == 0)
    {
        return input.ConsumeRandomLengthString(24);
    }
    return input.PickValueInArray(names);
}

// The samples as 16-bit audio, or as raw doubles that may be huge, tiny or
// not finite. The input's samples repeat to fill the frame, which makes a
// periodic signal for the estimators to find.
std::vector<double> Frame(FuzzedDataProvider& input, std::size_t length)
{
    const bool raw = input.ConsumeBool();
    std::vector<double> samples;
    while (input.remaining_bytes() > 0 && samples.size() < length)
    {
        samples.push_back(raw ? AnyDouble(input) : input.ConsumeIntegral<std::int16_t>() / 32768.0);
    }
    if (samples.empty())
    {
        samples.push_back(0.0);
    }
    std::vector<double> frame(length);
    for (std::size_t i = 0; i < length; ++i)
    {
        frame[i] = samples[i % samples.size()];
    }
    return frame;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string algorithm = Name(input, AnalysisNames::kAlgorithmNames);
    const std::string window = Name(input, AnalysisNames::kWindowNames);
    const double samplingFrequency = Setting(input, 1.0, 192000.0);
    const double thresholdFactor = Setting(input, 0.0, 1.0);
    const double minFrequency = Setting(input, 0.0, 5000.0);
    const double maxFrequency = Setting(input, 0.0, 20000.0);
    const double cutoff = Setting(input, 0.0, 20000.0);
    // The fundamental of the frame before (none below 0).
    const double previous = Setting(input, -1.0, 5000.0);
    const std::size_t length = std::size_t{1} << input.ConsumeIntegralInRange(0, kMaxLog2Length);
    const std::vector<double> frame = Frame(input, length);

    const double hz = FundamentalContext(frame, samplingFrequency)
                          .GetFundamentalAfter(previous, algorithm, window, thresholdFactor,
                                               minFrequency, maxFrequency, cutoff);
    FuzzCheck(hz == FundamentalStrategy::kNoFundamental || (std::isfinite(hz) && hz > 0.0),
              "the result is a finite frequency above 0 or no fundamental");
    return 0;
}
