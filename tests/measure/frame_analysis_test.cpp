#include "measure/frame_analysis.h"
#include "measure/note_reader.h"
#include "support/tone.h"
#include "tuning/equal_tuner.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kLength = 4096;

EstimatorSettings Estimator(const char* algorithm, const char* window, double thresholdFactor,
                            double minFrequency, double maxFrequency, double lpCutoffFrequency)
{
    EstimatorSettings s;
    s.algorithm = algorithm;
    s.window = window;
    s.thresholdFactor = thresholdFactor;
    s.minFrequency = minFrequency;
    s.maxFrequency = maxFrequency;
    s.lpCutoffFrequency = lpCutoffFrequency;
    return s;
}

// The first-start estimator.
EstimatorSettings Defaults()
{
    return Estimator("Autocorrelation", "Hanning", 0.01, 60, 1000, 600);
}

class FrameAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override { m_tuner.CreateNoteTable(); }
    EqualTuner m_tuner{440.0, "A"};
    // The chromatic tuner's reader, as a first start measures with.
    NoteReader m_reader{m_tuner, InstrumentSetup()};
};

TEST_F(FrameAnalysisTest, LevelGate)
{
    const std::vector<double> frame = Tone(440, kRate, kLength);
    struct Case
    {
        double level;
        const char* note;
    };
    // At the threshold is loud enough; just below it is not.
    for (const Case& c :
         {Case{-60.0, "A4"}, Case{-60.0001, "---"}, Case{-INFINITY, "---"}, Case{-6.0, "A4"}})
    {
        const FrameResult r = AnalyseFrame(frame, kRate, c.level, -60.0, Defaults(), m_reader);
        EXPECT_EQ(r.noteText, c.note) << "level " << c.level;
        if (r.noteText == "---")
        {
            EXPECT_EQ(r.deviationCents, 0);
            EXPECT_EQ(r.frequency, -1.0);
        }
    }
}

TEST_F(FrameAnalysisTest, TonesMapToTheirNotesWithSmallDeviations)
{
    struct Case
    {
        double frequency;
        const char* note;
        int minCents, maxCents;
    };
    // Low notes span few lags per period at this frame length, so the
    // autocorrelation estimate is coarser there (about 5 cents at A2).
    for (const Case& c : {Case{440.0, "A4", -2, 2}, Case{110.0, "A2", -6, 6},
                          Case{329.63, "E4", -2, 2}, Case{452.0, "A4", 44, 48}})
    {
        const FrameResult r =
            AnalyseFrame(Tone(c.frequency, kRate, kLength), kRate, -10, -60, Defaults(), m_reader);
        EXPECT_EQ(r.noteText, c.note) << c.frequency;
        EXPECT_GE(r.deviationCents, c.minCents) << c.frequency;
        EXPECT_LE(r.deviationCents, c.maxCents) << c.frequency;
        EXPECT_NEAR(r.frequency, c.frequency, c.frequency * 0.004);
    }
}

// Just after a note ends the level follower still reads loud (it lets go
// over a second) while the frame holds only what is left below the
// threshold: those frames must give no note.
TEST_F(FrameAnalysisTest, AFrameBelowTheThresholdGivesNoNoteWhateverTheFollowerSays)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> lsb(-1, 1);
    std::vector<double> dither(kLength);
    for (double& x : dither)
    {
        x = lsb(random) / 32768.0; // the noise floor of 16-bit audio, -90 dB
    }
    struct Case
    {
        const char* name;
        std::vector<double> frame;
        const char* note;
    };
    // -70 dB: a clean tone, only too quiet; at -59 dB it is analysed.
    for (const Case& c :
         {Case{"dither", dither, "---"},
          Case{"quiet tone", Tone(440, kRate, kLength, 0.000316), "---"},
          Case{"tone above the threshold", Tone(440, kRate, kLength, 0.00113), "A4"}})
    {
        const FrameResult r = AnalyseFrame(c.frame, kRate, -11.0, -60.0, Defaults(), m_reader);
        EXPECT_EQ(r.noteText, c.note) << c.name;
        if (r.noteText == "---")
        {
            EXPECT_EQ(r.frequency, -1.0) << c.name;
        }
    }
}

TEST_F(FrameAnalysisTest, NoFundamentalGivesNoNote)
{
    // A frame loud enough to pass the gate but with nothing to find.
    const std::vector<double> silence(kLength, 0.0);
    const FrameResult r = AnalyseFrame(silence, kRate, -10, -60, Defaults(), m_reader);
    EXPECT_EQ(r.frequency, -1.0);
    EXPECT_EQ(r.noteText, "---");
    EXPECT_EQ(r.deviationCents, 0);
}

// A stream's frames carry the note that sounds to the next one: Harmonic
// Fit's octave decision weighs it once two frames in a row named it, and
// anything that is not the note going on (a quiet frame, a frame without a
// fundamental) ends it.
TEST_F(FrameAnalysisTest, AStreamKeepsItsNoteThroughAmbiguousFramesAndFollowsANewOne)
{
    const EstimatorSettings fit = Estimator("Harmonic Fit", "Blackman-Harris", 0.2, 40, 2100, 2500);
    // A4, and A4 with a line an octave under it a tenth as strong, which a
    // frame on its own reads as A3 (a fundamental 20 dB under its octave may
    // be the note's); a tone above the range, and a real A3.
    const std::vector<double> clear = Tone(440.0, kRate, kLength);
    std::vector<double> ambiguous = clear;
    const std::vector<double> line = Tone(220.0, kRate, kLength, 0.05);
    for (std::size_t i = 0; i < ambiguous.size(); ++i)
    {
        ambiguous[i] += line[i];
    }
    const std::vector<double> none = Tone(3000.0, kRate, kLength);
    const std::vector<double> lower = Tone(220.0, kRate, kLength);
    struct Frame
    {
        const std::vector<double>* samples;
        double levelDb;
        const char* note;
    };
    const Frame a4{&clear, -10.0, "A4"};
    const Frame held{&ambiguous, -10.0, "A4"};
    const Frame alone{&ambiguous, -10.0, "A3"};
    const Frame quiet{&clear, -70.0, "---"};
    const Frame nothing{&none, -10.0, "---"};
    const Frame a3{&lower, -10.0, "A3"};
    const struct
    {
        const char* name;
        std::vector<Frame> frames;
    } streams[] = {
        {"held note", {a4, a4, held, a4, held, held}},
        {"one frame names no note yet", {a4, alone, alone}},
        {"after a quiet frame", {a4, a4, quiet, alone}},
        {"after a frame without a fundamental", {a4, a4, nothing, alone}},
        {"a new note an octave down", {a4, a4, a3, alone, alone}},
        {"a new note an octave up", {a3, a3, a4, a4, held}},
    };
    for (const auto& stream : streams)
    {
        PitchHistory history;
        for (std::size_t i = 0; i < stream.frames.size(); ++i)
        {
            const Frame& frame = stream.frames[i];
            const FrameResult r =
                AnalyseFrame(*frame.samples, kRate, frame.levelDb, -60.0, fit, m_reader, history);
            EXPECT_EQ(r.noteText, frame.note) << stream.name << ", frame " << i;
        }
    }
    // A frame on its own follows none.
    EXPECT_EQ(AnalyseFrame(ambiguous, kRate, -10.0, -60.0, fit, m_reader).noteText, "A3");
}
} // namespace
