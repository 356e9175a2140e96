// The reference tone's own cost: ToneGenerator::Render of one second of
// audio, in the blocks an audio callback asks for, for each sound and for
// the moments when a ramp is running. The counter "share" is the CPU time
// per second of tone (1m = 0.1 % of a core), which is what the tone adds to
// the machine's load while it plays.
//
// Typical run (Release build):
//   bench_tone --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "audio/tone_generator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t kBlock = 512;

enum class Moment
{
    // The steady tone.
    Steady,
    // A ramp in every block: the volume slider being dragged, the worst
    // case for the per-sample cosine of the ramps.
    Ramping
};

// One second of a tone at `rate` (state.range(0)) in stereo, the layout the
// player opens where it can.
void BenchRender(benchmark::State& state, ToneGenerator::Sound sound, Moment moment)
{
    const double rate = static_cast<double>(state.range(0));
    constexpr int kChannels = 2;
    const auto frames = static_cast<std::size_t>(rate);
    std::vector<float> block(kBlock * kChannels);
    ToneGenerator generator(rate);
    generator.SetSound(sound);
    generator.SetFrequency(440.0);
    generator.Start();
    double volume = 0.5;
    for (auto _ : state)
    {
        for (std::size_t done = 0; done < frames; done += kBlock)
        {
            if (moment == Moment::Ramping)
            {
                volume = volume == 0.5 ? 0.6 : 0.5;
                generator.SetVolume(volume);
            }
            generator.Render(block.data(), std::min(kBlock, frames - done), kChannels);
            benchmark::DoNotOptimize(block.data());
            benchmark::ClobberMemory();
        }
    }
    // The share of real time: CPU seconds per second of tone.
    state.counters["share"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv)
{
    const struct
    {
        const char* name;
        ToneGenerator::Sound sound;
        Moment moment;
    } tones[] = {
        {"Sine", ToneGenerator::Sound::Sine, Moment::Steady},
        {"Soft", ToneGenerator::Sound::Soft, Moment::Steady},
        {"Soft, volume ramping", ToneGenerator::Sound::Soft, Moment::Ramping},
    };
    for (const auto& tone : tones)
    {
        benchmark::RegisterBenchmark(tone.name, BenchRender, tone.sound, tone.moment)
            ->Arg(44100)
            ->Arg(48000)
            ->Unit(benchmark::kMicrosecond);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
