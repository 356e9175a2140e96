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

#include "analyze_file.h"
#include "analyze_options.h"

#include <analysis_names.h>
#include <tuner_factory.h>

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

// The 60 s recording, written once into a directory of its own and removed
// at exit.
class Recording
{
public:
    Recording()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quintavo-bench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        m_path = (m_dir / "recording.wav").string();

        const double pi = std::acos(-1.0);
        const double amplitudes[] = {0.3, 0.2, 0.15, 0.1, 0.05};
        std::vector<double> samples(static_cast<std::size_t>(kSeconds * kRate));
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            for (int h = 0; h < 5; ++h)
            {
                samples[i] += amplitudes[h] * std::sin(2.0 * pi * (h + 1) * 220.0 * i / kRate);
            }
        }
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(m_path.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
        {
            throw std::runtime_error("cannot write " + m_path);
        }
        sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
    }
    ~Recording()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::filesystem::path m_dir;
    std::string m_path;
};

const Recording& TheRecording()
{
    static const Recording recording;
    return recording;
}

struct Preset
{
    const char* algorithm;
    int framePoints;
    const char* window;
    double thresholdFactor;
};

// As the algorithm settings dialog presets them; the autocorrelation row is
// also the program's default.
const Preset kPresets[] = {
    {AnalysisNames::kPowerDensitySpectrum, 16384, AnalysisNames::kBlackmanHarris, 0.02},
    {AnalysisNames::kCepstrum, 4096, AnalysisNames::kHanning, 0.01},
    {AnalysisNames::kAutocorrelation, 4096, AnalysisNames::kHanning, 0.01},
};

void BenchAnalyseFile(benchmark::State& state)
{
    const Preset& preset = kPresets[state.range(0)];
    AnalysisSettings settings = NoFileAnalysisSettings();
    settings.estimator.algorithm = preset.algorithm;
    settings.framePoints = preset.framePoints;
    settings.estimator.window = preset.window;
    settings.estimator.thresholdFactor = preset.thresholdFactor;
    const std::unique_ptr<Tuner> tuner = TunerFactory().CreateTuner(
        settings.referenceFrequency, settings.keyNote, settings.tuningSystem);
    tuner->CreateNoteTable();
    const std::string& path = TheRecording().Path();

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
    state.SetLabel(std::string(preset.algorithm) + ", " + std::to_string(preset.framePoints) +
                   " points");
    // A rate counter is divided by the CPU time: audio seconds per CPU second.
    state.counters["audio_x"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["A3_frames"] = static_cast<double>(voiced);
}
BENCHMARK(BenchAnalyseFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
