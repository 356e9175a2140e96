// Speed of quintavo-analyze: seconds of audio analysed per second of CPU,
// for each estimator at the frame length, window and threshold factor the
// algorithm settings dialog presets for it, on a 60 s recording (16-bit WAV,
// 44.1 kHz, a tone with overtones, so every frame is voiced and runs the
// estimator's full path). The whole file step is timed: decoding, mixing,
// level following, framing and the per-frame analysis; writing the report
// is not.
//
// The counter audio_x is that ratio ("times real time"). Typical run
// (Release build):
//   bench_analyze --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include "analysis/analysis_names.h"
#include "analyze/analyze_file.h"
#include "core/settings_defaults.h"
#include "support/audio_files.h"
#include "tuning/tuner_factory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

// The 60 s recording, written once into a directory of its own and removed
// at exit.
const std::string& TheRecording()
{
    static const AudioFileDir dir;
    static const std::string path = dir.Write(
        "recording.wav", HarmonicTone(220.0, kRate, kSeconds, {0.3, 0.2, 0.15, 0.1, 0.05}), kRate,
        1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    return path;
}

void BenchAnalyseFile(benchmark::State& state)
{
    // As the algorithm settings dialog presets each estimator.
    const AlgorithmValues& preset = AlgorithmPresets().at(static_cast<std::size_t>(state.range(0)));
    SettingsValues settings = NoFileDefaults();
    static_cast<AlgorithmValues&>(settings) = preset;
    const std::unique_ptr<Tuner> tuner = TunerFactory().CreateTuner(
        settings.TuningBasisFrequency, settings.KeyNote, settings.TuningMode);
    tuner->CreateNoteTable();
    const std::string& path = TheRecording();

    std::size_t voiced = 0;
    for (auto _ : state)
    {
        voiced = 0;
        const FileAnalysis analysis =
            AnalyseFile(path, settings, *tuner,
                        [&voiced](const AnalysedFrame& frame)
                        { voiced += frame.result.noteText == "A3" ? 1 : 0; });
        if (!analysis.Ok())
        {
            state.SkipWithError(analysis.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(voiced);
    }
    state.SetLabel(preset.TuningAlgo + ", " + std::to_string(preset.NumPointsPerFrame) + " points");
    // A rate counter is divided by the CPU time: audio seconds per CPU second.
    state.counters["audio_x"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["A3_frames"] = static_cast<double>(voiced);
}
BENCHMARK(BenchAnalyseFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The spread (standard deviation) of the cents shown for a steady A4 with
// white noise at the given signal-to-noise ratio (arg 0, dB), smoothing off
// and over five readings (arg 1), at the default estimator and one reading
// every 1024 samples. Not a speed: the counter is the figure.
void BenchSmoothingSpread(benchmark::State& state)
{
    const double snrDb = static_cast<double>(state.range(0));
    std::vector<double> samples = HarmonicTone(440.0, kRate, 20.0, {0.3, 0.15, 0.1});
    double power = 0.0;
    for (const double x : samples)
    {
        power += x * x / static_cast<double>(samples.size());
    }
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, std::sqrt(power / std::pow(10.0, snrDb / 10.0)));
    for (double& x : samples)
    {
        x += noise(random);
    }
    static const AudioFileDir dir;
    const std::string path = dir.Write("noisy-" + std::to_string(state.range(0)) + ".wav", samples,
                                       kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    SettingsValues settings = NoFileDefaults();
    settings.HopSamples = 1024;
    settings.Smoothing = static_cast<std::int32_t>(state.range(1));
    const std::unique_ptr<Tuner> tuner = TunerFactory().CreateTuner(
        settings.TuningBasisFrequency, settings.KeyNote, settings.TuningMode);
    tuner->CreateNoteTable();
    std::vector<double> cents;
    for (auto _ : state)
    {
        cents.clear();
        AnalyseFile(path, settings, *tuner,
                    [&cents](const AnalysedFrame& frame)
                    {
                        if (frame.result.noteText == "A4")
                        {
                            cents.push_back(frame.result.deviationCents);
                        }
                    });
    }
    double mean = 0.0;
    for (const double c : cents)
    {
        mean += c / static_cast<double>(cents.size());
    }
    double variance = 0.0;
    for (const double c : cents)
    {
        variance += (c - mean) * (c - mean) / static_cast<double>(cents.size());
    }
    state.counters["cents_sd"] = std::sqrt(variance);
    state.counters["A4_readings"] = static_cast<double>(cents.size());
}
BENCHMARK(BenchSmoothingSpread)
    ->ArgNames({"snr_db", "smoothing"})
    ->Args({20, 0})
    ->Args({20, 5})
    ->Args({10, 0})
    ->Args({10, 5})
    ->Args({0, 0})
    ->Args({0, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
