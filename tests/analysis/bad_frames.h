#pragma once

#include <limits>
#include <vector>

// Frames no estimator may choke on, made from a good frame: samples that are
// not numbers, silence, frames too short to hold a period, and samples at
// the ends of the range of doubles. Each estimator's test adds the faults of
// its own parameters.
namespace bad_frames
{
enum class Expect
{
    // No reading at all.
    None,
    // No reading, or a finite positive one.
    NoneOrFinite,
};

struct BadFrame
{
    const char* name;
    std::vector<double> frame;
    Expect expect;
};

// `tone` must hold more than 1234 samples.
inline std::vector<BadFrame> FaultsOf(const std::vector<double>& tone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto withSample = [&](double value)
    {
        auto frame = tone;
        frame[1234] = value;
        return frame;
    };
    const auto scaled = [&](double factor)
    {
        auto frame = tone;
        for (double& x : frame)
        {
            x *= factor;
        }
        return frame;
    };
    return {
        {"NaNSample", withSample(nan), Expect::None},
        {"InfiniteSample", withSample(inf), Expect::None},
        {"MinusInfiniteSample", withSample(-inf), Expect::None},
        {"AllZero", std::vector<double>(tone.size(), 0.0), Expect::None},
        {"Empty", {}, Expect::None},
        {"LengthOne", {0.5}, Expect::None},
        {"LengthTwo", {0.5, -0.5}, Expect::None},
        {"HugeSamples", scaled(1e300), Expect::NoneOrFinite},
        {"TinySamples", scaled(1e-310), Expect::NoneOrFinite},
    };
}
} // namespace bad_frames
