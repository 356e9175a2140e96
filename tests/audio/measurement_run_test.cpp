// The run's owner on its own, without a window, against the test sound
// server: a server of the test's own that it kills, hangs and continues.
#include "audio/measurement_run.h"
#include "core/app_settings.h"
#include "core/settings_defaults.h"
#include "support/private_sound_server.h"
#include "support/tone_player.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Takes the run's events as the window would.
class EventLog : public wxEvtHandler
{
public:
    EventLog() { Bind(wxEVT_COMMAND_MENU_SELECTED, &EventLog::OnEvent, this); }
    void OnEvent(wxCommandEvent& event) { m_events.push_back(event); }

    // Whether an event with `id` of the current run has come.
    bool Has(const MeasurementRun& run, int id) const
    {
        for (const wxCommandEvent& event : m_events)
        {
            if (event.GetId() == id && run.IsCurrent(event))
            {
                return true;
            }
        }
        return false;
    }
    const std::vector<wxCommandEvent>& Events() const { return m_events; }
    void Clear() { m_events.clear(); }

private:
    std::vector<wxCommandEvent> m_events;
};

bool PumpUntil(const std::function<bool()>& done, double seconds = 30.0)
{
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < limit)
    {
        wxTheApp->ProcessPendingEvents();
        if (done())
        {
            return true;
        }
        wxMilliSleep(5);
    }
    return done();
}

class MeasurementRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppSettings::Instance().Assign(NoFileDefaults());
        ASSERT_TRUE(m_server.Start());
    }

    bool NoteShown(MeasurementRun& run, const char* note)
    {
        return PumpUntil([&] { return run.GetReading().noteText == note; });
    }

    PrivateSoundServer m_server;
    EventLog m_log;
};

TEST_F(MeasurementRunTest, MeasuresUntilStopAndEventsOfAnEarlierRunAreNotCurrent)
{
    TonePlayer tone(440);
    MeasurementRun run(&m_log);
    EXPECT_EQ(run.GetState(), MeasurementRun::State::Idle);
    EXPECT_TRUE(run.Start().empty());
    EXPECT_EQ(run.GetState(), MeasurementRun::State::Measuring);
    EXPECT_TRUE(run.Start().empty()) << "a second Start leaves the run as it is";
    ASSERT_TRUE(NoteShown(run, "A4")) << run.GetReading().noteText;
    EXPECT_TRUE(m_log.Has(run, ID_INPUT_DEVICE));
    EXPECT_FALSE(Untranslated(run.GetDeviceText()).empty());
    EXPECT_GT(run.GetReading().levelDb, -30.0);

    EXPECT_EQ(run.Stop(10s), MeasurementRun::State::Idle);
    EXPECT_EQ(run.GetState(), MeasurementRun::State::Idle);
    const wxCommandEvent late = m_log.Events().back();
    EXPECT_FALSE(run.IsCurrent(late));
    EXPECT_TRUE(run.Start().empty());
    EXPECT_FALSE(run.IsCurrent(late)) << "nor in the next run";
    run.Stop(10s);
}

TEST_F(MeasurementRunTest, SettingsThatCannotBeMeasuredWithStartNothing)
{
    AppSettings::Instance().NumPointsPerFrame = 1000;
    MeasurementRun run(&m_log);
    EXPECT_NE(Untranslated(run.Start()).find("frame length"), std::string::npos);
    EXPECT_EQ(run.GetState(), MeasurementRun::State::Idle);
}

TEST_F(MeasurementRunTest, AKilledServerIsReportedLostAndMeasuringResumesWhenItIsBack)
{
    auto tone = std::make_unique<TonePlayer>(440);
    MeasurementRun run(&m_log);
    run.Start();
    ASSERT_TRUE(NoteShown(run, "A4"));

    m_server.Kill();
    tone.reset();
    EXPECT_TRUE(PumpUntil([&] { return m_log.Has(run, ID_INPUT_LOST); }));
    EXPECT_EQ(run.GetState(), MeasurementRun::State::Measuring) << "retrying";

    ASSERT_TRUE(m_server.Start());
    tone = std::make_unique<TonePlayer>(440);
    EXPECT_TRUE(PumpUntil([&] { return m_log.Has(run, ID_INPUT_RESUMED); }));
    EXPECT_TRUE(NoteShown(run, "A4"));
    run.Stop(10s);
}

TEST_F(MeasurementRunTest, AHungServerIsReportedLostThoughItsTeardownHangsAndMeasuringResumes)
{
    TonePlayer tone(440);
    MeasurementRun run(&m_log);
    run.Start();
    ASSERT_TRUE(NoteShown(run, "A4"));

    m_server.Hang();
    EXPECT_TRUE(PumpUntil([&] { return m_log.Has(run, ID_INPUT_LOST); }, 10.0));
    m_server.Continue();
    EXPECT_TRUE(PumpUntil([&] { return m_log.Has(run, ID_INPUT_RESUMED); }));
    EXPECT_TRUE(NoteShown(run, "A4"));
    run.Stop(10s);
}

TEST_F(MeasurementRunTest, StopStartAndShutdownKeepTheirDeadlinesWhileTheServerHangs)
{
    const int stuckBefore = MeasurementRun::StuckThreads();
    {
        MeasurementRun run(&m_log);
        run.Start();
        ASSERT_TRUE(PumpUntil([&] { return m_log.Has(run, ID_INPUT_DEVICE); }));

        m_server.Hang();
        // The stream cannot close while the server is stopped; Stop returns
        // all the same, the teardown left in the background.
        EXPECT_NE(run.Stop(100ms), MeasurementRun::State::Measuring);
        // A new run does not wait for it.
        EXPECT_TRUE(run.Start().empty());
        EXPECT_EQ(run.GetState(), MeasurementRun::State::Measuring);

        run.Shutdown(100ms);
        EXPECT_EQ(run.GetState(), MeasurementRun::State::Idle);
        // Nothing starts after the end: no run, no device listing.
        EXPECT_TRUE(run.Start().empty());
        EXPECT_EQ(run.GetState(), MeasurementRun::State::Idle);
        const auto listing = run.ListInputDevices();
        ASSERT_EQ(listing.wait_for(0s), std::future_status::ready);
        EXPECT_FALSE(listing.get().has_value());
        wxTheApp->ProcessPendingEvents(); // what was queued before the end
        m_log.Clear();
    }
    m_server.Continue();
    // What was given up on finishes once the server answers.
    EXPECT_TRUE(PumpUntil([&] { return MeasurementRun::StuckThreads() == stuckBefore; }));
    EXPECT_TRUE(m_log.Events().empty()) << "no event after the end";
}

TEST_F(MeasurementRunTest, DevicesAreListedOnAThreadOfTheirOwnAndAHungServerHoldsOnlyTheList)
{
    MeasurementRun run(&m_log);
    const auto listing = run.ListInputDevices();
    ASSERT_EQ(listing.wait_for(30s), std::future_status::ready);
    ASSERT_TRUE(listing.get().has_value());
    EXPECT_FALSE(listing.get()->empty());

    m_server.Hang();
    const auto hung = run.ListInputDevices();
    EXPECT_EQ(hung.wait_for(500ms), std::future_status::timeout);
    EXPECT_EQ(run.GetState(), MeasurementRun::State::Idle) << "a listing is not a run";
    m_server.Continue();
    ASSERT_EQ(hung.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(hung.get().has_value());
}
} // namespace
