#include "analyze/analyze_file.h"

#include "core/number_text.h"
#include "measure/frame_assembler.h"
#include "measure/level_follower.h"
#include "measure/note_reader.h"
#include "measure/reading_smoother.h"
#include "tuning/instruments.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <regex>

namespace
{
// Samples per channel read at a time. Fixed rather than a frame's worth, so a
// file with hundreds of channels and a long frame still needs little memory.
constexpr sf_count_t kBlockFrames = 4096;

// How often the progress callback is told, in blocks read.
constexpr int kProgressEveryBlocks = 16;

// Streaming writers that do not know the length in advance put this in the
// size field; it is no sign of a truncated file.
constexpr std::uint64_t kUnknownChunkSize = 0xFFFFFFFFu;

struct SndfileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// libsndfile quietly shortens a WAV or AIFF file whose audio chunk claims
// more bytes than the file holds, so the frame count alone cannot show the
// truncation. Its log of the header records the claim and what was found
// ("data : 88200 (should be 49956)"); that line is the only trace.
std::string TruncationInHeaderLog(SNDFILE* file)
{
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    static const std::regex claim(R"((data|SSND) *: *(\d+) *\(should be (\d+)\))");
    const std::string text(log);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), claim);
         it != std::sregex_iterator(); ++it)
    {
        const std::uint64_t declared = std::stoull((*it)[2].str());
        const std::uint64_t present = std::stoull((*it)[3].str());
        if (declared > present && declared != kUnknownChunkSize)
        {
            return "truncated: the header announces " + std::to_string(declared) +
                   " bytes of audio, the file holds " + std::to_string(present);
        }
    }
    return std::string();
}

std::string OpenFailure(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
    {
        return "no such file";
    }
    if (std::filesystem::is_directory(status))
    {
        return "is a directory";
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size == 0)
    {
        return "empty file";
    }
    const std::string library = sf_strerror(nullptr);
    switch (sf_error(nullptr))
    {
    case SF_ERR_UNRECOGNISED_FORMAT:
        return "not an audio file in a known format";
    case SF_ERR_MALFORMED_FILE:
        return "damaged or truncated audio file (" + library + ")";
    case SF_ERR_UNSUPPORTED_ENCODING:
        return "audio encoding not supported (" + library + ")";
    default:
        return "cannot open: " + library;
    }
}

// A float or double file can hold NaN or an infinity, from a damaged file
// or a faulty effect chain. Handed on, one such sample would stick in the
// peak envelope (the level would read infinite or NaN and the level gate
// would let everything through for the rest of the file) and spoil every
// spectrum of its frame. No converter can play it anyway, so it counts as
// silence. The mix is checked as well: averaging channels near the largest
// double can overflow. Finite samples pass unchanged, so ordinary files give
// exactly the results they always did.
double AudibleSample(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

// Frames are analysed as they are completed, so the file is never held in
// memory as a whole.
class FrameCutter
{
public:
    FrameCutter(const SettingsValues& settings, const Tuner& tuner, double sampleRate,
                bool readStrum)
        : m_reader(tuner, InstrumentOf(settings)), m_sampleRate(sampleRate),
          m_levelThreshold(settings.LevelThreshold), m_estimator(EstimatorOf(settings)),
          m_level(sampleRate), m_frames(settings.NumPointsPerFrame, settings.HopSamples),
          m_smoother(settings.Smoothing, settings.HoldSeconds)
    {
        const InstrumentSetup setup = InstrumentOf(settings);
        if (readStrum && !setup.strings.empty())
        {
            // Every frame read, and nothing held: a string's row is empty
            // from the first frame it is not read in. As in the view, a
            // string counts as sounding once read so over a tenth of a
            // second of frames running (a fifth where it lies on a lower
            // string's partial).
            m_strum = std::make_unique<StrumTracker>(
                StringTargets(tuner, setup.strings, setup.capo), 0.0, 0.0);
        }
    }

    void Add(double sample, FileAnalysis& analysis, const FrameSink& onFrame)
    {
        m_envelope.Follow(sample, m_level.attack, m_level.release);
        if (!m_frames.Add(sample))
        {
            return;
        }
        AnalysedFrame analysed;
        analysed.timeSeconds = static_cast<double>(analysis.frames) * m_frames.Hop() / m_sampleRate;
        analysed.levelDb = LevelDb(m_envelope.Value());
        analysed.result = AnalyseFrame(m_frames.Frame(), m_sampleRate, analysed.levelDb,
                                       m_levelThreshold, m_estimator, m_reader, m_history);
        // What the tuner would show: the same steadying as live. The
        // frequency stays the frame's own estimate.
        const double shownAt = analysed.timeSeconds + m_frames.Length() / m_sampleRate;
        const ShownReading shown = m_smoother.Next(analysed.result, shownAt);
        analysed.result.noteText = shown.noteText;
        analysed.result.deviationCents = shown.deviationCents;
        analysed.held = shown.held;
        analysed.result.string = shown.string;
        if (shown.string.index >= 0)
        {
            analysed.stringText =
                m_reader.StringLabels()[static_cast<std::size_t>(shown.string.index)];
        }
        if (m_strum)
        {
            const long long end = static_cast<long long>(analysis.frames) * m_frames.Hop() +
                                  static_cast<long long>(m_frames.Length());
            analysed.strum = m_strum->Next(m_frames.Frame(), end, m_sampleRate,
                                           analysed.levelDb >= m_levelThreshold);
        }
        ++analysis.frames;
        onFrame(analysed);
    }

private:
    // One per file: the string detection and the pitch the octave decision
    // weighs start afresh with each.
    NoteReader m_reader;
    PitchHistory m_history;
    const double m_sampleRate;
    const double m_levelThreshold;
    const EstimatorSettings m_estimator;
    const LevelMeterCoefficients m_level;
    PeakEnvelope m_envelope;
    FrameAssembler<double> m_frames;
    ReadingSmoother m_smoother;
    std::unique_ptr<StrumTracker> m_strum;
};

void Analyse(FileAnalysis& analysis, const SettingsValues& settings, const Tuner& tuner,
             const FrameSink& onFrame, const AnalysisProgress& progress, bool readStrum)
{
    SF_INFO info{};
    const SndfilePtr file(sf_open(analysis.path.c_str(), SFM_READ, &info));
    if (!file)
    {
        analysis.error = OpenFailure(analysis.path);
        return;
    }
    analysis.sampleRate = info.samplerate;
    analysis.channels = info.channels;
    analysis.error = TruncationInHeaderLog(file.get());
    if (!analysis.Ok())
    {
        return;
    }
    if (info.frames <= 0)
    {
        analysis.error = "contains no audio";
        return;
    }

    const double secondsTotal = static_cast<double>(info.frames) / info.samplerate;
    std::vector<double> block(static_cast<std::size_t>(kBlockFrames) *
                              static_cast<std::size_t>(info.channels));
    FrameCutter cutter(settings, tuner, info.samplerate, readStrum);
    sf_count_t framesRead = 0;
    sf_count_t got = 0;
    int blocks = 0;
    while ((got = sf_readf_double(file.get(), block.data(), kBlockFrames)) > 0)
    {
        framesRead += got;
        for (sf_count_t i = 0; i < got; ++i)
        {
            // Several channels become one by averaging them.
            const double* frame = block.data() + i * info.channels;
            double sum = 0.0;
            for (int c = 0; c < info.channels; ++c)
            {
                sum += AudibleSample(frame[c]);
            }
            cutter.Add(AudibleSample(sum / info.channels), analysis, onFrame);
        }
        if (progress && ++blocks % kProgressEveryBlocks == 0)
        {
            progress(static_cast<double>(framesRead) / info.samplerate, secondsTotal);
        }
    }

    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
    {
        analysis.error = "damaged or truncated after " +
                         FormatNumber(static_cast<double>(framesRead) / info.samplerate) + " s (" +
                         sf_strerror(file.get()) + ")";
    }
    else if (framesRead < info.frames)
    {
        analysis.error = "truncated: " + std::to_string(framesRead) + " of " +
                         std::to_string(info.frames) + " samples could be read";
    }
    else if (analysis.frames == 0)
    {
        analysis.error =
            "shorter than one frame of " + std::to_string(settings.NumPointsPerFrame) + " samples";
    }
    if (progress)
    {
        progress(secondsTotal, secondsTotal);
    }
}
} // namespace

FileAnalysis AnalyseFile(const std::string& path, const SettingsValues& settings,
                         const Tuner& tuner, const FrameSink& onFrame,
                         const AnalysisProgress& progress, bool readStrum)
{
    FileAnalysis analysis;
    analysis.path = path;
    try
    {
        Analyse(analysis, settings, tuner, onFrame, progress, readStrum);
    }
    catch (const std::bad_alloc&)
    {
        // A huge channel count in a damaged header can ask for more memory
        // than there is; that is this file's failure, not the program's.
        analysis.error = "not enough memory to analyse it";
    }
    catch (const std::exception& e)
    {
        analysis.error = e.what();
    }
    return analysis;
}
