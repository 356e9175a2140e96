#include "audio/library_threads.h"
#include "audio/measuring_loop.h"
#include "audio/shared_measurement.h"
#include "core/app_settings.h"
#include "core/settings_defaults.h"
#include "core/settings_file.h"
#include "support/tone.h"
#include "tuning/equal_tuner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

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

// The per-frame pass of the loop, without running it: the level comes from
// the shared record, the estimator settings from the settings record as they
// are at that moment.
class ProcessFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings.Assign(NoFileDefaults());
        m_tuner.CreateNoteTable();
        m_loop =
            std::make_unique<MeasuringLoop>(m_sharedRecord, std::make_shared<LibraryThreads>());
    }

    void SetLevel(double db)
    {
        wxMutexLocker lock(m_shared.resultMutex);
        m_shared.levelDb = db;
    }

    AppSettings& m_settings = AppSettings::Instance();
    std::shared_ptr<SharedMeasurement> m_sharedRecord = std::make_shared<SharedMeasurement>();
    SharedMeasurement& m_shared = *m_sharedRecord;
    EqualTuner m_tuner{440.0, "A"};
    std::unique_ptr<MeasuringLoop> m_loop;
    const std::vector<double> m_frame = Tone(440, 44100, 4096);
};

TEST_F(ProcessFrameTest, PublishesTheNoteOrDashesByLevel)
{
    SetLevel(-20);
    m_loop->ProcessFrame(m_frame, m_tuner);
    EXPECT_EQ(m_shared.noteText, "A4");
    EXPECT_EQ(m_shared.deviationCents, 0);

    SetLevel(-61);
    m_shared.deviationCents = 99;
    m_loop->ProcessFrame(m_frame, m_tuner);
    EXPECT_EQ(m_shared.noteText, "---");
    EXPECT_EQ(m_shared.deviationCents, 0);

    SetLevel(-60); // exactly the threshold
    m_loop->ProcessFrame(m_frame, m_tuner);
    EXPECT_EQ(m_shared.noteText, "A4");
}

TEST_F(ProcessFrameTest, EstimatorSettingsActFromTheNextFrame)
{
    SetLevel(-20);
    {
        wxMutexLocker lock(m_settings.m_mutex);
        m_settings.MaxFrequency = 300; // 440 Hz is now out of the search range
    }
    m_loop->ProcessFrame(m_frame, m_tuner);
    const std::string outOfRange = m_shared.noteText;

    {
        wxMutexLocker lock(m_settings.m_mutex);
        m_settings.MaxFrequency = 1000;
        m_settings.TuningAlgo = "Power Density Spectrum";
        m_settings.Window = "Blackman-Harris";
    }
    m_loop->ProcessFrame(m_frame, m_tuner);
    EXPECT_NE(outOfRange, "A4");
    EXPECT_EQ(m_shared.noteText, "A4");
}

TEST_F(ProcessFrameTest, SettingsFixedForTheRunAreCopiedAtConstruction)
{
    m_settings.LevelThreshold = -10;
    SetLevel(-20);
    m_loop->ProcessFrame(m_frame, m_tuner); // still the -60 it was made with
    EXPECT_EQ(m_shared.noteText, "A4");
}
} // namespace
