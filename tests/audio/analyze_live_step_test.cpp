// The live measurement and the file analyser run one and the same per-frame
// step; fed the same frame at the same level they must show the same note.
#include "analyze/analyze_file.h"
#include "audio/library_threads.h"
#include "audio/measuring_loop.h"
#include "audio/shared_measurement.h"
#include "core/settings_defaults.h"
#include "support/audio_files.h"
#include "tuning/tuner_factory.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
TEST(AnalyzeLiveStep, FileAnalyserAndMeasuringLoopAgreeOnAFrame)
{
    const SettingsValues settings = NoFileDefaults();
    const std::unique_ptr<Tuner> tuner = TunerFactory().CreateTuner(
        settings.TuningBasisFrequency, settings.KeyNote, settings.TuningMode);
    tuner->CreateNoteTable();

    AudioFileDir dir;
    constexpr int kRate = 44100;
    // One frame each; 446 Hz lies 23 cents above A4, 290 Hz 14 cents below D4.
    for (const double frequency : {446.0, 290.0})
    {
        SCOPED_TRACE(frequency);
        std::vector<double> frame = SineTone(frequency, kRate, 1.0);
        frame.resize(static_cast<std::size_t>(settings.NumPointsPerFrame));
        // Samples stored as doubles come back unchanged.
        std::vector<AnalysedFrame> frames;
        const FileAnalysis file =
            AnalyseFile(dir.Write("frame.wav", frame, kRate), settings, *tuner,
                        [&frames](const AnalysedFrame& f) { frames.push_back(f); });
        ASSERT_TRUE(file.Ok()) << file.error;
        ASSERT_EQ(frames.size(), 1u);
        const FrameResult& fromFile = frames[0].result;

        const auto shared = std::make_shared<SharedMeasurement>();
        shared->levelDb = frames[0].levelDb;
        MeasuringLoop(shared, std::make_shared<LibraryThreads>(), settings).ProcessFrame(frame);

        EXPECT_NE(fromFile.noteText, "---");
        EXPECT_NE(fromFile.deviationCents, 0);
        EXPECT_EQ(shared->reading.noteText, fromFile.noteText);
        EXPECT_EQ(shared->reading.deviationCents, fromFile.deviationCents);
    }
}

// Right after a note stops the live level still reads loud (the meter lets
// go over a second) while the frame holds only the noise floor: no note.
TEST(AnalyzeLiveStep, TheNoiseFloorAfterANoteShowsNoNote)
{
    const SettingsValues settings = NoFileDefaults();
    std::vector<double> frame(static_cast<std::size_t>(settings.NumPointsPerFrame));
    for (std::size_t i = 0; i < frame.size(); ++i)
    {
        // 16-bit dither: one step up, down or none.
        frame[i] = static_cast<double>(static_cast<int>(i * 7919 % 3) - 1) / 32768.0;
    }
    const auto shared = std::make_shared<SharedMeasurement>();
    shared->levelDb = -11.0;
    shared->reading.noteText = "A4";
    MeasuringLoop(shared, std::make_shared<LibraryThreads>(), settings).ProcessFrame(frame);

    EXPECT_EQ(shared->reading.noteText, "---");
    EXPECT_EQ(shared->reading.deviationCents, 0);
}
} // namespace
