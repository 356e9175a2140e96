// Reading every string of a strum: how exactly (over the strum corpus that
// bench/strum/render_strums.py renders) and at what cost per frame.
//
//   bench_strum [--corpus DIR] [--frame N] [--failures] [--segment-truth]
//               [--only TEXT] [Google Benchmark options]
//
// With --corpus, every file of DIR/truth.csv is analysed frame by frame
// from 0.3 s to 1.5 s after its strum (frames of N samples, 16384 unless
// told, a new one every 0.1 s), and Markdown tables say, per set,
// instrument and noise level, how many readings of struck strings lie
// within the tolerance of their true pitch (1 cent on the synthetic set, 2
// on the rendered one), in how many frames every struck string does, and
// how often an unstruck string is reported as sounding. Two tables: each
// frame read alone by the estimator, and what the strum view shows (its
// tracker, fed the file from its start a frame every 0.1 s, shows a string
// sounding only once read so in two readings running, three where it lies on
// a lower string's partial; frames of 16384 only).
// The cost of one frame follows, from Google Benchmark.
//
// A sampled note's pitch wanders through the note, so a rendered string's
// truth is its first partial measured on its own stem in the same frame
// (DIR/truth_frames.csv) where the corpus has it for frames of this
// length; --segment-truth scores against the one pitch measured over the
// whole scored part instead.
#include "analysis/string_set_estimator.h"
#include "measure/strum_tracker.h"

#include "support/plucked_strings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kScoredFrom = 0.3;
constexpr double kScoredTo = 1.5;
constexpr double kHop = 0.1;
// --failures: every reading outside the tolerance, on stderr.
bool g_listFailures = false;
// --segment-truth: the truth of truth.csv even where a frame has its own.
bool g_segmentTruth = false;
// --only TEXT: only the files whose path holds TEXT (a set, an instrument,
// one strum), to look into a few without reading them all.
std::string g_only;

struct TruthRow
{
    std::string set;
    std::string instrument;
    int snr = 0;
    int string = 0;
    double target = 0.0;
    double truth = 0.0; // 0: unknown
    bool muted = false;
    double strumAt = 0.0;
};

std::vector<std::string> SplitCsv(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ','))
    {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',')
    {
        fields.emplace_back();
    }
    return fields;
}

// Mono samples of a 16-bit PCM WAV file; empty when it is not one.
std::vector<double> ReadWav(const std::string& path, double& rate)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> samples;
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0)
    {
        return samples;
    }
    std::size_t pos = 12;
    int channels = 0;
    int bits = 0;
    while (pos + 8 <= data.size())
    {
        std::uint32_t size = 0;
        std::memcpy(&size, data.data() + pos + 4, 4);
        const char* body = data.data() + pos + 8;
        if (std::memcmp(data.data() + pos, "fmt ", 4) == 0 && size >= 16)
        {
            std::uint16_t c = 0;
            std::uint32_t r = 0;
            std::uint16_t b = 0;
            std::memcpy(&c, body + 2, 2);
            std::memcpy(&r, body + 4, 4);
            std::memcpy(&b, body + 14, 2);
            channels = c;
            rate = r;
            bits = b;
        }
        else if (std::memcmp(data.data() + pos, "data", 4) == 0 && channels > 0 && bits == 16)
        {
            const std::size_t count = std::min<std::size_t>(size, data.size() - pos - 8) / 2;
            for (std::size_t i = 0; i + static_cast<std::size_t>(channels) <= count;
                 i += static_cast<std::size_t>(channels))
            {
                double sum = 0.0;
                for (int c = 0; c < channels; ++c)
                {
                    std::int16_t v = 0;
                    std::memcpy(&v, body + 2 * (i + static_cast<std::size_t>(c)), 2);
                    sum += v / 32768.0;
                }
                samples.push_back(sum / channels);
            }
        }
        pos += 8 + size + (size & 1);
    }
    return samples;
}

struct Score
{
    long struck = 0;     // readings of struck strings with a known pitch
    long within = 0;     // ... within the tolerance
    long missed = 0;     // ... read silent
    long frames = 0;     // frames scored
    long allWithin = 0;  // frames in which every struck string is within
    long unstruck = 0;   // readings of unstruck strings
    long falseSound = 0; // ... reported sounding
    std::vector<double> errors;
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
    {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

// Scores one frame's readings of every string of a file against the truth.
struct FrameScorer
{
    const std::vector<TruthRow>& rows;
    // The truth per string and frame start, or null: the file's own truth.
    const std::map<std::pair<int, long>, double>* frameTruth;
    const std::string& file;
    double start;
    long at;
    double tolerance;

    void Add(Score& score, const std::vector<StringPitch>& readings, const char* what) const
    {
        bool all = true;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const TruthRow& r = rows[i];
            if (r.muted)
            {
                ++score.unstruck;
                if (g_listFailures && readings[i].sounding)
                {
                    std::fprintf(stderr, "%s %s t=%.1f string %d: unstruck read sounding\n", what,
                                 file.c_str(), start, r.string);
                }
                score.falseSound += readings[i].sounding ? 1 : 0;
                continue;
            }
            double truth = r.truth;
            if (frameTruth != nullptr)
            {
                const auto f = frameTruth->find({r.string, at});
                truth = f != frameTruth->end() ? f->second : 0.0;
            }
            if (truth <= 0.0)
            {
                continue;
            }
            ++score.struck;
            if (!readings[i].sounding)
            {
                if (g_listFailures)
                {
                    std::fprintf(stderr, "%s %s t=%.1f string %d: silent\n", what, file.c_str(),
                                 start, r.string);
                }
                ++score.missed;
                all = false;
                continue;
            }
            const double cents = 1200.0 * std::log2(readings[i].frequency / truth);
            score.errors.push_back(std::fabs(cents));
            if (std::fabs(cents) <= tolerance)
            {
                ++score.within;
            }
            else
            {
                all = false;
                if (g_listFailures)
                {
                    std::fprintf(stderr, "%s %s t=%.1f string %d: off %.2f cents\n", what,
                                 file.c_str(), start, r.string, cents);
                }
            }
        }
        ++score.frames;
        score.allWithin += all ? 1 : 0;
    }
};

void PrintScores(const char* title, const std::map<std::string, Score>& scores)
{
    std::printf("\n%s:\n\n", title);
    std::printf("| set | instrument | SNR dB | struck strings within tolerance | read silent | "
                "frames with every string within | median error (cents) | 95th percentile | "
                "unstruck read as sounding |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    const auto share = [](long part, long whole)
    { return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0; };
    for (const auto& [key, s] : scores)
    {
        std::string set = key.substr(0, key.find(" | "));
        std::string rest = key.substr(key.find(" | ") + 3);
        std::string instrument = rest.substr(0, rest.find(" | "));
        std::string snr = rest.substr(rest.find(" | ") + 3);
        std::printf("| %s | %s | %s | %.1f %% of %ld | %.1f %% | %.1f %% of %ld | %.3f | %.2f | "
                    "%.1f %% of %ld |\n",
                    set.c_str(), instrument.c_str(), snr.c_str(), share(s.within, s.struck),
                    s.struck, share(s.missed, s.struck), share(s.allWithin, s.frames), s.frames,
                    Percentile(s.errors, 0.5), Percentile(s.errors, 0.95),
                    share(s.falseSound, s.unstruck), s.unstruck);
    }
}

void ScoreCorpus(const std::string& dir, std::size_t frameLength)
{
    std::ifstream truthFile(dir + "/truth.csv");
    if (!truthFile)
    {
        std::fprintf(stderr, "no %s/truth.csv: render the corpus first\n", dir.c_str());
        return;
    }
    std::string line;
    std::getline(truthFile, line);
    std::map<std::string, std::vector<TruthRow>> files;
    while (std::getline(truthFile, line))
    {
        const auto f = SplitCsv(line);
        if (f.size() < 10)
        {
            continue;
        }
        TruthRow row;
        row.set = f[1];
        row.instrument = f[3];
        row.snr = std::stoi(f[4]);
        row.string = std::stoi(f[5]);
        row.target = std::stod(f[6]);
        row.truth = f[7].empty() ? 0.0 : std::stod(f[7]);
        row.muted = f[8] == "1";
        row.strumAt = std::stod(f[9]);
        files[f[0]].push_back(row);
    }
    // The truth per frame: by file, string and the frame's first sample; 0
    // where the frame's first partial could not be measured.
    std::map<std::string, std::map<std::pair<int, long>, double>> frameTruth;
    std::ifstream frameFile(dir + "/truth_frames.csv");
    if (frameFile && !g_segmentTruth)
    {
        std::getline(frameFile, line);
        while (std::getline(frameFile, line))
        {
            const auto f = SplitCsv(line);
            if (f.size() < 5 || std::stoul(f[3]) != frameLength)
            {
                continue;
            }
            frameTruth[f[0]][{std::stoi(f[1]), std::stol(f[2])}] =
                f[4].empty() ? 0.0 : std::stod(f[4]);
        }
    }
    StringSetEstimator estimator(frameLength, 16);
    std::map<std::string, Score> scores;
    std::map<std::string, Score> views;
    std::vector<double> frame(frameLength);
    for (auto& [file, rows] : files)
    {
        if (!g_only.empty() && file.find(g_only) == std::string::npos)
        {
            continue;
        }
        std::sort(rows.begin(), rows.end(),
                  [](const TruthRow& a, const TruthRow& b) { return a.string < b.string; });
        double rate = 0.0;
        const std::vector<double> audio = ReadWav(dir + "/" + file, rate);
        if (audio.empty())
        {
            std::fprintf(stderr, "%s: unreadable\n", file.c_str());
            continue;
        }
        std::vector<double> targets;
        for (const TruthRow& r : rows)
        {
            targets.push_back(r.target);
        }
        const TruthRow& first = rows.front();
        const auto framesOfFile = frameTruth.find(file);
        const double tolerance = first.set == "synthetic" ? 1.0 : 2.0;
        const std::string key =
            first.set + " | " + first.instrument + " | " + std::to_string(first.snr);
        const double duration = static_cast<double>(frameLength) / rate;
        // The view's tracker reads the stream from before the strum, as it
        // would live, so that what it shows at the first scored frame has
        // its history; hold 0: a string it does not show sounding counts as
        // read silent, whatever the view would still show greyed.
        StrumTracker tracker(targets, 0.0, 0.0);
        const bool trackable = frameLength == StrumTracker::kFrameLength;
        const double scoredFrom = first.strumAt + kScoredFrom;
        double earliest = scoredFrom;
        while (earliest - kHop >= -1e-9)
        {
            earliest -= kHop;
        }
        for (double start = earliest; start + duration <= first.strumAt + kScoredTo + 1e-9;
             start += kHop)
        {
            const std::size_t at =
                static_cast<std::size_t>(std::lround(std::max(start, 0.0) * rate));
            if (at + frameLength > audio.size())
            {
                break;
            }
            std::copy(audio.begin() + static_cast<std::ptrdiff_t>(at),
                      audio.begin() + static_cast<std::ptrdiff_t>(at + frameLength), frame.begin());
            const bool scored = start >= scoredFrom - 1e-9;
            const FrameScorer scorer{rows,
                                     framesOfFile == frameTruth.end() ? nullptr
                                                                      : &framesOfFile->second,
                                     file,
                                     start,
                                     static_cast<long>(at),
                                     tolerance};
            if (trackable)
            {
                const StrumReading& shown =
                    tracker.Next(frame, static_cast<long long>(at + frameLength), rate, true);
                if (scored)
                {
                    std::vector<StringPitch> readings(rows.size());
                    for (std::size_t i = 0; i < rows.size(); ++i)
                    {
                        readings[i].sounding = shown.strings[i].sounding;
                        readings[i].frequency = shown.strings[i].frequencyHz;
                    }
                    scorer.Add(views[key], readings, "view");
                }
            }
            if (scored)
            {
                scorer.Add(scores[key], estimator.Estimate(frame, rate, targets), "frame");
            }
        }
    }
    PrintScores("Each frame read alone", scores);
    if (!views.empty())
    {
        PrintScores("As the strum view shows it (a string shown sounding once read so in two "
                    "readings running, three where it lies on a lower string's partial)",
                    views);
    }
    std::fflush(stdout);
}
std::vector<double> GuitarStrum(double snrDb)
{
    using namespace plucked_strings;
    const std::vector<double> cents = {-20, 7, -13, 25, 0, -31};
    const std::vector<double> levels = {1, 0.6, 0.8, 0.35, 0.5, 0.7};
    std::vector<PluckedString> strings;
    for (std::size_t i = 0; i < cents.size(); ++i)
    {
        strings.push_back({Detuned(GuitarTargets()[i], cents[i]), GuitarStiffness()[i], levels[i]});
    }
    return Strum(strings, 16384, 44100.0, snrDb);
}

// One frame of 16384 samples at 44.1 kHz with the six strings of a guitar.
void BM_GuitarStrum(benchmark::State& state)
{
    const auto frame = GuitarStrum(static_cast<double>(state.range(0)));
    StringSetEstimator estimator(16384, 12);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            estimator.Estimate(frame, 44100.0, plucked_strings::GuitarTargets()).data());
    }
}
BENCHMARK(BM_GuitarStrum)->Arg(40)->Arg(10)->Unit(benchmark::kMillisecond);

// The same frame with only the low E struck: the others must be found
// silent, which takes the estimator its longest.
void BM_GuitarOneString(benchmark::State& state)
{
    using namespace plucked_strings;
    const auto frame =
        Strum({{GuitarTargets()[0], GuitarStiffness()[0], 1.0}}, 16384, 44100.0, 40.0);
    StringSetEstimator estimator(16384, 12);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(estimator.Estimate(frame, 44100.0, GuitarTargets()).data());
    }
}
BENCHMARK(BM_GuitarOneString)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    std::string corpus;
    std::size_t frameLength = 16384;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--corpus" && i + 1 < argc)
        {
            corpus = argv[++i];
        }
        else if (arg == "--failures")
        {
            g_listFailures = true;
        }
        else if (arg == "--segment-truth")
        {
            g_segmentTruth = true;
        }
        else if (arg == "--only" && i + 1 < argc)
        {
            g_only = argv[++i];
        }
        else if (arg == "--frame" && i + 1 < argc)
        {
            frameLength = static_cast<std::size_t>(std::stoul(argv[++i]));
        }
        else
        {
            rest.push_back(argv[i]);
        }
    }
    if (!corpus.empty())
    {
        ScoreCorpus(corpus, frameLength);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
