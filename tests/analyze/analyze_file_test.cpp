#include "analysis/analysis_names.h"
#include "analyze/analyze_file.h"
#include "analyze/analyze_summary.h"
#include "core/settings_defaults.h"
#include "support/audio_files.h"
#include "tuning/tuner_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <utility>

namespace
{
constexpr int kRate = 44100;

// The frames a file gave, with the outcome of reading it.
struct Collected
{
    FileAnalysis file;
    std::vector<AnalysedFrame> frames;
    bool Ok() const { return file.Ok(); }
};

class AnalyseFileTest : public ::testing::Test
{
protected:
    void SetUp() override { UseTuner(); }

    void UseTuner()
    {
        m_tuner = TunerFactory().CreateTuner(m_settings.TuningBasisFrequency, m_settings.KeyNote,
                                             m_settings.TuningMode);
        m_tuner->CreateNoteTable();
    }

    Collected Analyse(const std::string& path) const
    {
        Collected collected;
        collected.file =
            AnalyseFile(path, m_settings, *m_tuner,
                        [&collected](const AnalysedFrame& f) { collected.frames.push_back(f); });
        EXPECT_EQ(collected.file.frames, collected.frames.size());
        return collected;
    }

    AudioFileDir m_dir;
    SettingsValues m_settings = NoFileDefaults();
    std::unique_ptr<Tuner> m_tuner;
};

// Every frame that found a note found `note`, within `cents` of `frequency`,
// and at least `minVoicedShare` of the frames found one.
void ExpectNote(const Collected& analysis, const char* note, double frequency, double cents,
                double minVoicedShare = 0.9)
{
    ASSERT_TRUE(analysis.Ok()) << analysis.file.error;
    ASSERT_FALSE(analysis.frames.empty());
    std::size_t voiced = 0;
    for (const AnalysedFrame& frame : analysis.frames)
    {
        if (frame.result.noteText == "---")
        {
            continue;
        }
        ++voiced;
        EXPECT_EQ(frame.result.noteText, note) << "at " << frame.timeSeconds << " s";
        EXPECT_NEAR(CentsBetween(frame.result.frequency, frequency), 0.0, cents)
            << "at " << frame.timeSeconds << " s";
    }
    EXPECT_GE(static_cast<double>(voiced) / analysis.frames.size(), minVoicedShare);
}

TEST_F(AnalyseFileTest, ToneGivesItsNoteFrameByFrameWithDefaultSettings)
{
    // 2 s hold 21 whole frames of 4096; the rest of the file is not analysed.
    const auto analysis = Analyse(m_dir.Write("a4.wav", SineTone(440, kRate, 2.0), kRate));
    ExpectNote(analysis, "A4", 440.0, 2.0);
    ASSERT_EQ(analysis.frames.size(), 21u);
    for (std::size_t i = 0; i < analysis.frames.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(analysis.frames[i].timeSeconds, i * 4096.0 / kRate);
        EXPECT_LE(std::abs(analysis.frames[i].result.deviationCents), 2);
    }
    EXPECT_EQ(analysis.file.sampleRate, kRate);
    // A sine of amplitude 0.5 peaks at -6 dB; the follower, which lets go a
    // little between the peaks, settles about half a dB below that.
    EXPECT_NEAR(analysis.frames.back().levelDb, -6.5, 0.5);
}

// A 200 Hz tone is G3 + 35 cents: the deviation, not only the note, must come
// through each estimator at its own preset frame length and window. The
// cepstrum's one-sample quefrency steps make it the coarsest of the three
// (about 8 cents per step here), so single frames may stray; the file as a
// whole must still read G3 with the right deviation.
TEST_F(AnalyseFileTest, ToneWithHarmonicsUnderEachAlgorithm)
{
    const std::string path =
        m_dir.Write("g3.wav", HarmonicTone(200, kRate, 3.0, {0.3, 0.25, 0.15, 0.1, 0.05}), kRate);
    const double g3 = 440.0 * std::pow(2.0, -14.0 / 12.0);
    for (const AlgorithmValues& preset : AlgorithmPresets())
    {
        SCOPED_TRACE(preset.TuningAlgo);
        static_cast<AlgorithmValues&>(m_settings) = preset;
        const double centsTolerance = preset.TuningAlgo == AnalysisNames::kCepstrum ? 6.0 : 2.0;
        const auto analysis = Analyse(path);
        ASSERT_TRUE(analysis.Ok()) << analysis.file.error;

        const FileSummary summary = Summarise(analysis.frames);
        EXPECT_EQ(summary.note, "G3");
        EXPECT_GE(summary.voicedShare, 0.9);
        ASSERT_TRUE(summary.medianFrequency);
        EXPECT_NEAR(CentsBetween(*summary.medianFrequency, 200.0), 0.0, centsTolerance);
        ASSERT_TRUE(summary.medianCents);
        EXPECT_NEAR(*summary.medianCents, CentsBetween(200.0, g3), centsTolerance + 1.0);
    }
}

TEST_F(AnalyseFileTest, SilenceAndQuietInputGiveOnlyDashes)
{
    struct Case
    {
        const char* name;
        std::vector<double> samples;
    };
    // -72 dB: a clean tone, but below the -60 dB level threshold.
    for (const Case& c : {Case{"silence.wav", std::vector<double>(kRate, 0.0)},
                          Case{"quiet.wav", SineTone(440, kRate, 1.0, 0.00025)}})
    {
        SCOPED_TRACE(c.name);
        const auto analysis = Analyse(m_dir.Write(c.name, c.samples, kRate));
        ASSERT_TRUE(analysis.Ok()) << analysis.file.error;
        ASSERT_EQ(analysis.frames.size(), 10u);
        for (const AnalysedFrame& frame : analysis.frames)
        {
            EXPECT_EQ(frame.result.noteText, "---");
            EXPECT_EQ(frame.result.deviationCents, 0);
            EXPECT_EQ(frame.result.frequency, -1.0);
            EXPECT_LT(frame.levelDb, -60.0);
        }
    }
}

// A note that stops: the level meter lets go over a second, but no frame
// after the tone may give a note, neither in exact digital silence nor in
// the 1-bit dither a 16-bit file carries there.
TEST_F(AnalyseFileTest, NoNotesInTheSilenceAfterATone)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> lsb(-1, 1);
    for (const bool dithered : {false, true})
    {
        SCOPED_TRACE(dithered ? "dithered" : "digital silence");
        std::vector<double> samples = SineTone(440, kRate, 1.0);
        for (int i = 0; i < kRate; ++i)
        {
            samples.push_back(dithered ? lsb(random) / 32768.0 : 0.0);
        }
        const auto analysis =
            Analyse(m_dir.Write("stop.wav", samples, kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        ASSERT_TRUE(analysis.Ok()) << analysis.file.error;
        int silentFrames = 0;
        for (const AnalysedFrame& frame : analysis.frames)
        {
            if (frame.timeSeconds < 1.0)
            {
                continue;
            }
            ++silentFrames;
            EXPECT_EQ(frame.result.noteText, "---") << "at " << frame.timeSeconds << " s";
            // The meter still shows the note fading: the gate is not the
            // meter's level alone.
            EXPECT_GT(frame.levelDb, -60.0) << "at " << frame.timeSeconds << " s";
        }
        EXPECT_EQ(silentFrames, 10);
    }
}

// The tone is on the left channel only: averaging halves it (6 dB less than
// the same tone in a mono file), where taking one channel or summing would
// leave it as loud.
TEST_F(AnalyseFileTest, StereoIsMixedToMonoAtTheFilesOwnRate)
{
    constexpr int kStereoRate = 48000;
    const std::vector<double> left = SineTone(440, kStereoRate, 1.0);
    std::vector<double> interleaved;
    for (const double sample : left)
    {
        interleaved.push_back(sample);
        interleaved.push_back(0.0);
    }
    const auto stereo = Analyse(m_dir.Write("stereo.wav", interleaved, kStereoRate, 2));
    const auto mono = Analyse(m_dir.Write("mono.wav", left, kStereoRate));
    ExpectNote(stereo, "A4", 440.0, 2.0);
    EXPECT_EQ(stereo.file.channels, 2);
    ASSERT_EQ(stereo.frames.size(), 11u);
    ASSERT_EQ(mono.frames.size(), 11u);
    EXPECT_DOUBLE_EQ(stereo.frames[1].timeSeconds, 4096.0 / kStereoRate);
    EXPECT_NEAR(mono.frames.back().levelDb - stereo.frames.back().levelDb, 20.0 * std::log10(2.0),
                1e-6);
}

// A float file with NaN or an infinity in it reads as if those samples were
// silence: the same levels and notes, to the bit, as the file with zeros in
// their place. Before, one such sample left the level NaN for the rest of
// the file, and the level gate let every later frame through.
TEST_F(AnalyseFileTest, NonFiniteSamplesCountAsSilence)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Half a second of A4, then silence long enough for the level to fall
    // below the threshold.
    std::vector<double> tone = SineTone(440, kRate, 0.5);
    tone.resize(kRate * 5 / 2, 0.0);

    struct Case
    {
        const char* name;
        int channels;
        // Interleaved sample index and the value put there.
        std::vector<std::pair<std::size_t, double>> spoiled;
    };
    const Case cases[] = {
        {"nan.wav", 1, {{100, kNaN}}},
        {"inf.wav", 1, {{5000, kInf}, {20000, -kInf}, {kRate, kNaN}}},
        // Only the left channel is spoiled; the right one still counts.
        {"stereo.wav", 2, {{2 * 300, kNaN}, {2 * 9000, kInf}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> clean;
        for (const double sample : tone)
        {
            clean.insert(clean.end(), static_cast<std::size_t>(c.channels), sample);
        }
        std::vector<double> spoiled = clean;
        for (const auto& [index, value] : c.spoiled)
        {
            spoiled[index] = value;
            clean[index] = 0.0;
        }
        constexpr int kFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        const auto expected =
            Analyse(m_dir.Write(std::string("clean-") + c.name, clean, kRate, c.channels, kFloat));
        const auto analysis = Analyse(m_dir.Write(c.name, spoiled, kRate, c.channels, kFloat));
        ASSERT_TRUE(analysis.Ok()) << analysis.file.error;
        ASSERT_EQ(analysis.frames.size(), expected.frames.size());
        for (std::size_t i = 0; i < analysis.frames.size(); ++i)
        {
            const AnalysedFrame& got = analysis.frames[i];
            const AnalysedFrame& want = expected.frames[i];
            EXPECT_EQ(got.levelDb, want.levelDb) << "frame " << i;
            EXPECT_EQ(got.result.frequency, want.result.frequency) << "frame " << i;
            EXPECT_EQ(got.result.noteText, want.result.noteText) << "frame " << i;
        }
        // The tone is found, and the silence after it is gated again.
        EXPECT_EQ(analysis.frames[2].result.noteText, "A4");
        EXPECT_LT(analysis.frames.back().levelDb, m_settings.LevelThreshold);
        EXPECT_EQ(analysis.frames.back().result.noteText, "---");
    }
}

TEST_F(AnalyseFileTest, CompressedAndOtherContainerFormats)
{
    struct Case
    {
        const char* name;
        int format;
    };
    const std::vector<double> tone = SineTone(440, kRate, 1.0);
    for (const Case& c : {Case{"a4.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                          Case{"a4.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                          Case{"a4.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}})
    {
        SCOPED_TRACE(c.name);
        const auto analysis = Analyse(m_dir.Write(c.name, tone, kRate, 1, c.format));
        ExpectNote(analysis, "A4", 440.0, 2.0);
        EXPECT_EQ(analysis.frames.size(), 10u);
    }
}

TEST_F(AnalyseFileTest, BadFilesFailWithTheirReasonAndNoFrames)
{
    const std::vector<double> tone = SineTone(440, kRate, 1.0);
    const std::string wav =
        m_dir.Write("good.wav", tone, kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string flac =
        m_dir.Write("good.flac", tone, kRate, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::filesystem::create_directory(m_dir.Path("folder.wav"));

    struct Case
    {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {m_dir.Path("missing.wav"), "no such file"},
        {m_dir.Path("folder.wav"), "directory"},
        {m_dir.WriteText("empty.wav", ""), "empty"},
        {m_dir.WriteText("notes.wav", "A4 is 440 Hz, not an audio file\n"), "not an audio file"},
        // Half of the 16-bit samples are gone: the header still announces all.
        {m_dir.WriteTruncated("cut.wav", wav, 44 + kRate), "truncated"},
        {m_dir.WriteTruncated("cut.flac", flac, std::filesystem::file_size(flac) / 2), "truncated"},
        {m_dir.WriteTruncated("header-only.wav", wav, 44), "truncated"},
        {m_dir.Write("nothing.wav", {}, kRate), "no audio"},
        {m_dir.Write("short.wav", SineTone(440, kRate, 0.05), kRate), "shorter than one frame"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const auto analysis = Analyse(c.path);
        EXPECT_FALSE(analysis.Ok());
        EXPECT_NE(analysis.file.error.find(c.reason), std::string::npos) << analysis.file.error;
    }
    // The untouched originals still read.
    EXPECT_TRUE(Analyse(wav).Ok());
    EXPECT_TRUE(Analyse(flac).Ok());

    // The cut FLAC is found out only while decoding: the frames before the
    // damage were handed on, and the error says where reading stopped.
    const Collected cut = Analyse(m_dir.Path("cut.flac"));
    EXPECT_FALSE(cut.frames.empty());
    EXPECT_NE(cut.file.error.find("truncated after"), std::string::npos) << cut.file.error;
}
// The update rate, smoothing and hold settings, as the live tuner uses them,
// through the file analyser.
TEST_F(AnalyseFileTest, TheHopSetsTheReadingsPerSecond)
{
    const std::string path = m_dir.Write("a4.wav", SineTone(440, kRate, 2.0), kRate);
    for (const int hop : {0, 2048, 1024, 512})
    {
        SCOPED_TRACE(hop);
        m_settings.HopSamples = hop;
        const auto analysis = Analyse(path);
        ASSERT_TRUE(analysis.Ok());
        const int step = hop == 0 ? 4096 : hop;
        // One frame once 4096 samples are in, then one every hop.
        EXPECT_EQ(analysis.frames.size(), 1u + (2 * kRate - 4096) / step);
        EXPECT_DOUBLE_EQ(analysis.frames[5].timeSeconds, 5.0 * step / kRate);
        EXPECT_EQ(analysis.frames.back().result.noteText, "A4");
    }
}

// The spread of the cents shown for the frames that show `note`.
double CentsSpread(const Collected& analysis, const std::string& note)
{
    std::vector<double> cents;
    for (const AnalysedFrame& frame : analysis.frames)
    {
        if (frame.result.noteText == note)
        {
            cents.push_back(frame.result.deviationCents);
        }
    }
    double mean = 0.0;
    for (const double c : cents)
    {
        mean += c / cents.size();
    }
    double variance = 0.0;
    for (const double c : cents)
    {
        variance += (c - mean) * (c - mean) / cents.size();
    }
    EXPECT_GT(cents.size(), 50u);
    return std::sqrt(variance);
}

TEST_F(AnalyseFileTest, SmoothingNarrowsTheSpreadOfANoisyTone)
{
    std::vector<double> samples = HarmonicTone(440.0, kRate, 4.0, {0.2, 0.1});
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 0.15);
    for (double& x : samples)
    {
        x += noise(random);
    }
    const std::string path = m_dir.Write("noisy.wav", samples, kRate);
    m_settings.HopSamples = 1024;
    const double plain = CentsSpread(Analyse(path), "A4");
    m_settings.Smoothing = 7;
    const double smoothed = CentsSpread(Analyse(path), "A4");
    EXPECT_GT(plain, 0.5);
    EXPECT_LT(smoothed, 0.6 * plain);
}

TEST_F(AnalyseFileTest, ANoteChangeShowsOneReadingLaterWithSmoothingAndHoldKeepsTheLast)
{
    std::vector<double> samples = SineTone(440.0, kRate, 1.0);
    const std::vector<double> c5 = SineTone(523.25, kRate, 1.0);
    samples.insert(samples.end(), c5.begin(), c5.end());
    samples.resize(samples.size() + kRate, 0.0); // then a second of silence
    const std::string path = m_dir.Write("change.wav", samples, kRate);
    m_settings.HopSamples = 1024;
    const auto firstShowing = [](const Collected& analysis, const std::string& note)
    {
        for (std::size_t i = 0; i < analysis.frames.size(); ++i)
        {
            if (analysis.frames[i].result.noteText == note)
            {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    const auto plain = Analyse(path);
    m_settings.Smoothing = 3;
    m_settings.HoldSeconds = 0.3;
    const auto steadied = Analyse(path);
    const int change = firstShowing(plain, "C5");
    ASSERT_GT(change, 0);
    EXPECT_EQ(firstShowing(steadied, "C5"), change + 1);

    // After the tone: C5 stays, marked as held, for 0.3 s, then "---".
    int held = 0;
    for (const AnalysedFrame& frame : steadied.frames)
    {
        held += frame.held ? 1 : 0;
        if (frame.held)
        {
            EXPECT_EQ(frame.result.noteText, "C5");
        }
    }
    EXPECT_GT(held, 0);
    EXPECT_LE(held * 1024.0 / kRate, 0.3 + 1024.0 / kRate);
    EXPECT_EQ(steadied.frames.back().result.noteText, "---");
}
} // namespace
