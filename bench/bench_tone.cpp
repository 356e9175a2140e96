// The reference tone's own cost: ToneGenerator::Render of one second of
// audio, in the blocks an audio callback asks for, for each sound and for
// the moments when a ramp is running. After the usual output a summary
// states each as a share of real time (CPU seconds per second of tone),
// which is what the tone adds to the machine's load while it plays.
//
// Typical run (Release build):
//   bench_tone --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "audio/tone_generator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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

// Keeps the median (or, without repetitions, the single) CPU time of every
// benchmark so that the summary can state it as a share of real time.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
            {
                continue;
            }
            const double seconds =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto& entry = m_seconds[run.run_name.function_name + "/" + run.run_name.args];
            if (median || entry == 0.0)
            {
                entry = seconds;
            }
        }
    }

    void PrintSummary() const
    {
        std::printf("\nCPU time per second of tone (median when repeated), stereo, %zu-frame "
                    "blocks:\n",
                    kBlock);
        std::printf("%-28s %8s %12s\n", "tone", "rate", "% of a core");
        for (const auto& [name, seconds] : m_seconds)
        {
            const std::size_t slash = name.rfind('/');
            std::printf("%-28s %8s %12.4f\n", name.substr(0, slash).c_str(),
                        name.substr(slash + 1).c_str(), 100.0 * seconds);
        }
    }

private:
    std::map<std::string, double> m_seconds;
};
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
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
