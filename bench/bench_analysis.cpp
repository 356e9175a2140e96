// Per-frame cost of the pitch estimators and of the transform, with FFTW's
// transform of the same length as the yardstick. After the usual output a
// summary pairs each of our transforms with FFTW's and states each
// estimator's cost as a share of the frame period (the time the frame takes
// to record), which is the budget the processing thread has for it. Last
// comes the accuracy the tuner's display in tenths of a cent rests on:
// Harmonic Fit with its preset on steady tones, clean and in noise.
//
// Typical run (Release build):
//   bench_analysis --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "analysis/analysis_names.h"
#include "analysis/fft.h"
#include "analysis/fundamental_context.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double kSamplingFrequency = 44100.0;

std::vector<double> RandomFrame(int n)
{
    std::mt19937 generator(42u);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> frame(static_cast<std::size_t>(n));
    for (double& x : frame)
    {
        x = uniform(generator);
    }
    return frame;
}

// A 220 Hz tone with four overtones, so the estimators find real peaks and
// run their full path (interpolation included).
std::vector<double> ToneFrame(int n)
{
    const double pi = std::acos(-1.0);
    const double amplitudes[] = {1.0, 0.7, 0.5, 0.3, 0.2};
    std::vector<double> frame(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
    {
        for (int h = 0; h < 5; ++h)
        {
            frame[static_cast<std::size_t>(i)] +=
                amplitudes[h] * std::sin(2.0 * pi * (h + 1) * 220.0 * i / kSamplingFrequency);
        }
    }
    return frame;
}

// The same tone in white noise as strong as it (0 dB SNR), as from a bass
// or guitar played far from the microphone: Harmonic Fit then weighs the
// octave below and walks further to the pitch.
std::vector<double> NoisyToneFrame(int n)
{
    std::vector<double> frame = ToneFrame(n);
    double power = 0.0;
    for (const double x : frame)
    {
        power += x * x / n;
    }
    std::mt19937 generator(7u);
    std::normal_distribution<double> noise(0.0, std::sqrt(power));
    for (double& x : frame)
    {
        x += noise(generator);
    }
    return frame;
}

// A fresh FFT object per transform, so the cost measured here includes
// allocating and filling its result vectors (the estimators write into
// vectors they keep instead).
void BenchFft(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> frame = RandomFrame(n);
    const std::vector<double> noImaginaryPart;
    for (auto _ : state)
    {
        const FFT fft(frame, noImaginaryPart, FFT::kForward);
        benchmark::DoNotOptimize(&fft);
    }
}

// FFTW's complex transform of the same (real-valued) input: the same
// transform our FFT computes. The plan is made once outside the timing, as
// FFTW intends.
void BenchFftw(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    fftw_complex* in = fftw_alloc_complex(static_cast<std::size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n));
    const fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
    const std::vector<double> frame = RandomFrame(n);
    for (int i = 0; i < n; ++i)
    {
        in[i][0] = frame[static_cast<std::size_t>(i)];
        in[i][1] = 0.0;
    }
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

// One frame through the same entry point the processing thread uses, with
// the window and threshold the settings dialog pairs with each estimator,
// as the thread meets it in a held note: after a frame that named the note.
void BenchEstimator(benchmark::State& state, const char* algorithm, bool noisy, const char* window,
                    double thresholdFactor, double minFrequency, double maxFrequency, double cutoff)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> frame = noisy ? NoisyToneFrame(n) : ToneFrame(n);
    const FundamentalContext context(frame, kSamplingFrequency);
    const double previous = context.GetFundamental(algorithm, window, thresholdFactor, minFrequency,
                                                   maxFrequency, cutoff);
    double result = 0.0;
    for (auto _ : state)
    {
        result = context.GetFundamentalAfter(previous, algorithm, window, thresholdFactor,
                                             minFrequency, maxFrequency, cutoff);
        benchmark::DoNotOptimize(result);
    }
    state.counters["Hz"] = result;
}

// A steady tone of five partials as ToneFrame's at `frequency`, starting at
// `phase`, with white noise `snrDb` below its power (none when infinite).
std::vector<double> SteadyTone(int n, double frequency, double phase, double snrDb,
                               std::mt19937& generator)
{
    const double pi = std::acos(-1.0);
    const double amplitudes[] = {1.0, 0.7, 0.5, 0.3, 0.2};
    std::vector<double> frame(static_cast<std::size_t>(n), 0.0);
    double power = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double& x = frame[static_cast<std::size_t>(i)];
        for (int h = 0; h < 5; ++h)
        {
            x += amplitudes[h] * std::sin(2.0 * pi * (h + 1) * frequency * i / kSamplingFrequency +
                                          phase * (h + 1));
        }
        power += x * x / n;
    }
    if (std::isfinite(snrDb))
    {
        std::normal_distribution<double> noise(0.0,
                                               std::sqrt(power * std::pow(10.0, -snrDb / 10.0)));
        for (double& x : frame)
        {
            x += noise(generator);
        }
    }
    return frame;
}

// How well Harmonic Fit's readings carry a display in tenths of a cent: the
// notes of equal temperament from E1 to B6 (the preset's range is 40 to
// 2100 Hz), each a few ways off its target, one frame of 4096 samples each. A reading shows the
// right tenth when its deviation rounds to the tenth the true one does.
void PrintTenthsAccuracy()
{
    // None on a boundary between two tenths, where a coin flip would decide.
    const double detunes[] = {-37.33, -12.66, -0.96, 0.04, 0.53, 0.96, 23.28};
    std::mt19937 generator(11u);
    std::uniform_real_distribution<double> phases(0.0, 6.283);
    std::printf("\n%s (its preset, N=4096) on steady tones, E1 to B6 each %zu ways off, "
                "error of the reading in cents:\n",
                AnalysisNames::kHarmonicFit, std::size(detunes));
    std::printf("%-14s %8s %10s %10s %10s %14s %14s\n", "tone", "frames", "median", "95 %", "max",
                "right tenth", "within 0.1");
    for (const double snr : {HUGE_VAL, 40.0, 20.0})
    {
        std::vector<double> errors;
        int rightTenth = 0;
        int withinTenth = 0;
        for (int note = 16; note <= 83; ++note) // E1 to B6, 12 * octave + pitch class
        {
            const double target = 440.0 * std::pow(2.0, (note - 57) / 12.0);
            for (const double detune : detunes)
            {
                const double frequency = target * std::pow(2.0, detune / 1200.0);
                const std::vector<double> frame =
                    SteadyTone(4096, frequency, phases(generator), snr, generator);
                const double found =
                    FundamentalContext(frame, kSamplingFrequency)
                        .GetFundamental(AnalysisNames::kHarmonicFit, AnalysisNames::kBlackmanHarris,
                                        0.2, 40.0, 2100.0, 2500.0);
                const double error = found > 0.0 ? 1200.0 * std::log2(found / frequency) : HUGE_VAL;
                errors.push_back(std::abs(error));
                const double shown = std::round((detune + error) * 10.0);
                rightTenth += shown == std::round(detune * 10.0);
                withinTenth += std::abs(shown - std::round(detune * 10.0)) <= 1.0;
            }
        }
        std::sort(errors.begin(), errors.end());
        const auto at = [&](double share)
        { return errors[static_cast<std::size_t>(share * (errors.size() - 1))]; };
        const std::string tone =
            std::isfinite(snr) ? "SNR " + std::to_string(static_cast<int>(snr)) + " dB" : "clean";
        std::printf("%-14s %8zu %10.3f %10.3f %10.3f %13.1f%% %13.1f%%\n", tone.c_str(),
                    errors.size(), at(0.5), at(0.95), errors.back(),
                    100.0 * rightTenth / errors.size(), 100.0 * withinTenth / errors.size());
    }
}

// Keeps the median (or, without repetitions, the single) real time of every
// benchmark so that the summary can pair them.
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
            const std::string key = run.run_name.function_name + "/" + run.run_name.args;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Entry& entry = m_entries[key];
            if (median || !entry.median)
            {
                entry = {seconds, median};
            }
        }
    }

    void PrintSummary() const
    {
        std::printf("\nTransform, real time (median when repeated), our FFT against FFTW of the "
                    "same length:\n");
        std::printf("%8s %12s %12s %8s\n", "N", "FFT us", "FFTW us", "ratio");
        for (int n = 1024; n <= 65536; n *= 2)
        {
            const double ours = Seconds("FFT/" + std::to_string(n));
            const double fftw = Seconds("FFTW/" + std::to_string(n));
            if (ours > 0.0 && fftw > 0.0)
            {
                std::printf("%8d %12.2f %12.2f %8.1f\n", n, ours * 1e6, fftw * 1e6, ours / fftw);
            }
        }

        std::printf("\nEstimators at %.0f Hz, real time per frame (median when repeated):\n",
                    kSamplingFrequency);
        std::printf("%-24s %8s %12s %14s\n", "estimator", "N", "us", "% of frame");
        for (const char* algorithm : AnalysisNames::kAlgorithmNames)
        {
            for (const int n : {4096, 16384})
            {
                const double seconds = Seconds(std::string(algorithm) + "/" + std::to_string(n));
                if (seconds > 0.0)
                {
                    std::printf("%-24s %8d %12.1f %14.3f\n", algorithm, n, seconds * 1e6,
                                100.0 * seconds * kSamplingFrequency / n);
                }
            }
        }
        for (const char* frame : {"", " noisy"})
        {
            for (const int n : {4096, 16384})
            {
                const std::string size = frame + std::string("/") + std::to_string(n);
                const double fit = Seconds(AnalysisNames::kHarmonicFit + size);
                const double autocorrelation = Seconds(AnalysisNames::kAutocorrelation + size);
                if (fit > 0.0 && autocorrelation > 0.0)
                {
                    std::printf("%s / %s at N=%d%s: %.2f\n", AnalysisNames::kHarmonicFit,
                                AnalysisNames::kAutocorrelation, n, frame, fit / autocorrelation);
                }
            }
        }
    }

private:
    struct Entry
    {
        double seconds = 0.0;
        bool median = false;
    };

    double Seconds(const std::string& key) const
    {
        const auto found = m_entries.find(key);
        return found == m_entries.end() ? 0.0 : found->second.seconds;
    }

    std::map<std::string, Entry> m_entries;
};
} // namespace

int main(int argc, char** argv)
{
    for (int n = 1024; n <= 65536; n *= 2)
    {
        benchmark::RegisterBenchmark("FFT", BenchFft)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("FFTW", BenchFftw)->Arg(n)->Unit(benchmark::kMicrosecond);
    }
    const struct
    {
        const char* algorithm;
        const char* window;
        double thresholdFactor;
        double minFrequency;
        double maxFrequency;
        double cutoff;
    } estimators[] = {
        // As the algorithm dialog presets each.
        {AnalysisNames::kPowerDensitySpectrum, AnalysisNames::kBlackmanHarris, 0.02, 60, 1000, 600},
        {AnalysisNames::kCepstrum, AnalysisNames::kHanning, 0.01, 60, 1000, 600},
        {AnalysisNames::kAutocorrelation, AnalysisNames::kHanning, 0.01, 60, 1000, 600},
        {AnalysisNames::kHarmonicFit, AnalysisNames::kBlackmanHarris, 0.2, 40, 2100, 2500},
    };
    for (const auto& e : estimators)
    {
        benchmark::RegisterBenchmark(e.algorithm, BenchEstimator, e.algorithm, false, e.window,
                                     e.thresholdFactor, e.minFrequency, e.maxFrequency, e.cutoff)
            ->Arg(4096)
            ->Arg(16384)
            ->Unit(benchmark::kMicrosecond);
    }
    // The two compared in the summary again on a noisy frame, where Harmonic
    // Fit does the most work.
    for (const auto& e : estimators)
    {
        if (std::string(e.algorithm) != AnalysisNames::kAutocorrelation &&
            std::string(e.algorithm) != AnalysisNames::kHarmonicFit)
        {
            continue;
        }
        benchmark::RegisterBenchmark((std::string(e.algorithm) + " noisy").c_str(), BenchEstimator,
                                     e.algorithm, true, e.window, e.thresholdFactor, e.minFrequency,
                                     e.maxFrequency, e.cutoff)
            ->Arg(4096)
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
    PrintTenthsAccuracy();
    benchmark::Shutdown();
    return 0;
}
