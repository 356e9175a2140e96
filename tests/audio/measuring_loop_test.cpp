#include "audio/library_threads.h"
#include "audio/measuring_loop.h"
#include "audio/shared_measurement.h"
#include "core/app_settings.h"
#include "core/settings_defaults.h"
#include "core/settings_file.h"
#include "support/tone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace
{
TEST(CheckMeasurementSettings, RejectsWhatNoStreamCanBeOpenedWith)
{
    EXPECT_TRUE(CheckMeasurementSettings(4096, 44100).empty());
    EXPECT_TRUE(CheckMeasurementSettings(1, 1.9).empty());

    for (int length : {0, -4096, 1000, 3, 1 << 30, std::numeric_limits<int>::min()})
    {
        const std::string why = Untranslated(CheckMeasurementSettings(length, 44100));
        EXPECT_NE(why.find("frame length"), std::string::npos) << length;
    }
    for (double rate : {0.0, 0.99, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1e300})
    {
        const std::string why = Untranslated(CheckMeasurementSettings(4096, rate));
        EXPECT_NE(why.find("sampling frequency"), std::string::npos) << rate;
    }
}

// The per-frame pass of the loop and its pick-up of new settings, without
// running it: the level comes from the shared record, everything else from
// the settings the loop was made with or was handed since.
class ProcessFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings.Assign(NoFileDefaults());
        MakeLoop(NoFileDefaults());
    }

    void MakeLoop(const SettingsValues& values)
    {
        m_loop = std::make_unique<MeasuringLoop>(m_sharedRecord, std::make_shared<LibraryThreads>(),
                                                 values);
    }

    void SetLevel(double db)
    {
        wxMutexLocker lock(m_shared.resultMutex);
        m_shared.levelDb = db;
    }

    // The note and deviation the next frame of the 440 Hz tone publishes.
    std::string Measured()
    {
        m_loop->ProcessFrame(m_frame);
        return m_shared.reading.noteText + " " + std::to_string(m_shared.reading.deviationCents);
    }

    AppSettings& m_settings = AppSettings::Instance();
    std::shared_ptr<SharedMeasurement> m_sharedRecord = std::make_shared<SharedMeasurement>();
    SharedMeasurement& m_shared = *m_sharedRecord;
    std::unique_ptr<MeasuringLoop> m_loop;
    const std::vector<double> m_frame = Tone(440, 44100, 4096);
};

TEST_F(ProcessFrameTest, PublishesTheNoteOrDashesByLevel)
{
    SetLevel(-20);
    EXPECT_EQ(Measured(), "A4 0");

    SetLevel(-61);
    m_shared.reading.deviationCents = 99;
    EXPECT_EQ(Measured(), "--- 0");

    SetLevel(-60); // exactly the threshold
    EXPECT_EQ(Measured(), "A4 0");
}

TEST_F(ProcessFrameTest, HandedOverSettingsActFromTheNextFrameWithoutANewStream)
{
    const struct
    {
        const char* name;
        void (*change)(SettingsValues&);
        const char* expected;
    } cases[] = {
        // 1200 * log2(440 / 442) = -7.85 cents, shown cut to whole cents.
        {"reference", [](SettingsValues& v) { v.TuningBasisFrequency = 442; }, "A4 -7"},
        {"level gate", [](SettingsValues& v) { v.LevelThreshold = -10; }, "--- 0"},
        // Below 300 Hz only the subharmonic an octave down is left to find.
        {"search range", [](SettingsValues& v) { v.MaxFrequency = 300; }, "A3 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeLoop(NoFileDefaults());
        SetLevel(-20);
        SettingsValues changed = NoFileDefaults();
        c.change(changed);

        // The record is not the run's: a change there alone does nothing,
        // and a handed-over one waits for the pick-up between frames.
        c.change(m_settings);
        EXPECT_EQ(Measured(), "A4 0");
        m_shared.newSettings.Post(changed);
        EXPECT_EQ(Measured(), "A4 0");

        EXPECT_FALSE(m_loop->TakeNewSettings());
        EXPECT_EQ(Measured(), c.expected);
        m_settings.Assign(NoFileDefaults());
    }
}

TEST_F(ProcessFrameTest, HandedOverSettingsForgetTheNoteTheLastFramesNamed)
{
    // With Harmonic Fit, A4 beside a line an octave under it a tenth as
    // strong reads as A3 on its own and as A4 after two frames of A4; the
    // note of frames read with other settings is not weighed.
    SettingsValues fit = NoFileDefaults();
    static_cast<AlgorithmValues&>(fit) = *FindAlgorithmPreset("Harmonic Fit");
    fit.SamplingFrequency = 44100;
    fit.NumPointsPerFrame = 4096;
    std::vector<double> ambiguous = m_frame;
    const std::vector<double> line = Tone(220, 44100, 4096, 0.05);
    for (std::size_t i = 0; i < ambiguous.size(); ++i)
    {
        ambiguous[i] += line[i];
    }
    MakeLoop(fit);
    SetLevel(-20);
    const auto note = [&](const std::vector<double>& frame)
    {
        m_loop->ProcessFrame(frame);
        return m_shared.reading.noteText;
    };
    EXPECT_EQ(note(m_frame), "A4");
    EXPECT_EQ(note(m_frame), "A4");
    EXPECT_EQ(note(ambiguous), "A4");
    m_shared.newSettings.Post(fit);
    EXPECT_FALSE(m_loop->TakeNewSettings());
    EXPECT_EQ(note(ambiguous), "A3");
}

TEST_F(ProcessFrameTest, ASmoothedDeviationFollowsANewReferenceAtOnce)
{
    // Five readings of 0 cents in the median would hold a new reference's
    // deviation back for three frames, and a smoother started afresh would
    // blank the note until two readings agree.
    SettingsValues values = NoFileDefaults();
    values.Smoothing = 5;
    MakeLoop(values);
    SetLevel(-20);
    for (int i = 0; i < 5; ++i)
    {
        Measured();
    }
    EXPECT_EQ(Measured(), "A4 0");

    values.TuningBasisFrequency = 442;
    m_shared.newSettings.Post(values);
    EXPECT_FALSE(m_loop->TakeNewSettings());
    EXPECT_EQ(Measured(), "A4 -7");
}

TEST_F(ProcessFrameTest, OnlyWhatTheStreamIsOpenedWithAsksForANewStream)
{
    const struct
    {
        const char* name;
        void (*change)(SettingsValues&);
        bool newStream;
    } cases[] = {
        {"input device", [](SettingsValues& v) { v.InputDevice = "USB Microphone"; }, true},
        {"sampling frequency", [](SettingsValues& v) { v.SamplingFrequency = 48000; }, true},
        {"frame length", [](SettingsValues& v) { v.NumPointsPerFrame = 8192; }, true},
        {"hop", [](SettingsValues& v) { v.HopSamples = 1024; }, true},
        {"low power", [](SettingsValues& v) { v.LowPower = true; }, true},
        {"nothing", [](SettingsValues&) {}, false},
        {"reference", [](SettingsValues& v) { v.TuningBasisFrequency = 415; }, false},
        {"estimator", [](SettingsValues& v) { v.TuningAlgo = "Cepstrum"; }, false},
        {"smoothing", [](SettingsValues& v) { v.Smoothing = 7; }, false},
        {"hold", [](SettingsValues& v) { v.HoldSeconds = 2; }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeLoop(NoFileDefaults());
        SettingsValues changed = NoFileDefaults();
        c.change(changed);
        m_shared.newSettings.Post(changed);
        EXPECT_EQ(m_loop->TakeNewSettings(), c.newStream);
        EXPECT_FALSE(m_loop->TakeNewSettings()) << "taken once";
    }

    // Only the newest copy counts: a device chosen and unchosen before the
    // loop looked is no change.
    MakeLoop(NoFileDefaults());
    SettingsValues other = NoFileDefaults();
    other.InputDevice = "USB Microphone";
    m_shared.newSettings.Post(other);
    m_shared.newSettings.Post(NoFileDefaults());
    EXPECT_FALSE(m_loop->TakeNewSettings());
}
} // namespace
