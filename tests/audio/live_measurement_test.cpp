// End to end: the real main window, the real measuring run and PortAudio
// recording from the sound server that the test script started (the monitor
// of a null sink into which these tests play a tone).
#include "app/quintavo_frame.h"
#include "audio/shared_measurement.h"
#include "core/app_settings.h"
#include "core/settings_defaults.h"
#include "dialogs/tuner_settings.h"
#include "support/audio_files.h"
#include "support/dialog_user.h"
#include "support/event_loop.h"
#include "support/plucked_strings.h"
#include "support/private_sound_server.h"
#include "support/temp_config_dir.h"
#include "support/tone_player.h"
#include "support/window_driver.h"
#include "widgets/history_view.h"
#include "widgets/led_bar_graph.h"
#include "widgets/led_panel.h"
#include "widgets/string_row.h"
#include "widgets/strobe_view.h"
#include "widgets/strum_view.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/eventfilter.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/odcombo.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Counts the events of one kind the processing thread sends to the window
// (results unless told otherwise).
class ResultCounter : public wxEventFilter
{
public:
    explicit ResultCounter(int id = ID_MEASUREMENT_UPDATE) : m_id(id)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~ResultCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_COMMAND_MENU_SELECTED && event.GetId() == m_id)
        {
            ++m_results;
        }
        return Event_Skip;
    }
    int Results() const { return m_results; }

private:
    int m_id;
    int m_results = 0;
};

// What a shell command prints, or nothing when it cannot run.
std::string CommandOutput(const char* command)
{
    std::string text;
    if (FILE* pipe = popen(command, "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
        {
            text += buffer;
        }
        pclose(pipe);
    }
    return text;
}

// Number of recording streams the sound server has open right now.
int RecordingStreams()
{
    const std::string count = CommandOutput("pactl list short source-outputs 2>/dev/null | wc -l");
    return count.empty() ? -1 : std::atoi(count.c_str());
}

// The sample formats of the recording streams open now, one a line
// ("float32le 1ch 48000Hz"), as pactl lists them.
std::string RecordingFormats()
{
    return CommandOutput("pactl list source-outputs 2>/dev/null | sed -n "
                         "'s/^[[:space:]]*Sample S[p]ecification: //p'");
}

template <typename T> void Collect(wxWindow* window, std::vector<T*>& found)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* match = dynamic_cast<T*>(child))
        {
            found.push_back(match);
        }
        Collect(child, found);
    }
}

// The sound server's second null sink, which the test script's home
// directory offers as an input device of this name (sound_server.sh).
constexpr const char* kSecondInput = "quintavo_second";

class LiveMeasurementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr)
            << "run through scripts/test.sh, or start tests/support/sound_server.sh first";
        m_frame = new QuintavoFrame(nullptr);
        m_frame->Show();
        Collect(m_frame, m_panels);
        Collect(m_frame, m_bars);
        ASSERT_EQ(m_panels.size(), 2u);
        ASSERT_EQ(m_bars.size(), 2u);
    }

    void TearDown() override { delete m_frame; }

    void Click(const char* name)
    {
        auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(name, m_frame));
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    // Runs the event loop's pending work until `done` holds or time is up.
    bool PumpUntil(const std::function<bool()>& done, double seconds)
    {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < limit)
        {
            wxTheApp->ProcessPendingEvents();
            if (m_frame && (m_statusSeen.empty() || m_statusSeen.back() != Status(1)))
            {
                m_statusSeen.push_back(Status(1));
            }
            if (done())
            {
                return true;
            }
            wxMilliSleep(5);
        }
        return done();
    }
    void Pump(double seconds)
    {
        PumpUntil([] { return false; }, seconds);
    }

    wxString Note() const { return m_panels[0]->GetDisplayText(); }
    wxString Deviation() const { return m_panels[1]->GetDisplayText(); }
    wxString Level() const
    {
        return wxWindow::FindWindowByName("ID_STATICTEXT5", m_frame)->GetLabel();
    }
    wxString Frequency() const
    {
        return wxWindow::FindWindowByName("ID_FREQUENCY", m_frame)->GetLabel();
    }
    wxString Status(int field) const { return m_frame->GetStatusBar()->GetStatusText(field); }

    void ExpectIdleAfterStop()
    {
        EXPECT_EQ(Note(), "---");
        EXPECT_EQ(Deviation(), "---");
        EXPECT_EQ(Level(), "---");
        EXPECT_EQ(Frequency(), "---");
        EXPECT_EQ(m_bars[0]->GetValue(), 0.0);
        EXPECT_EQ(m_bars[1]->GetValue(), -100.0);
        EXPECT_EQ(Status(1), "Idle state.");
    }

    TempConfigDir m_config;
    QuintavoFrame* m_frame = nullptr;
    std::vector<wxLEDPanel*> m_panels;
    std::vector<wxLedBarGraph*> m_bars;
    // Every status message PumpUntil saw, in order.
    std::vector<wxString> m_statusSeen;
};

TEST_F(LiveMeasurementTest, ToneShowsItsNoteUntilStopReturnsToIdle)
{
    TonePlayer tone(440);
    Pump(2.0); // a null sink renders its first blocks late

    ResultCounter counter;
    Click("ID_BUTTON_Start");
    EXPECT_EQ(Status(1), "Processing state...");
    ASSERT_TRUE(PumpUntil([&] { return Note() == "A4"; }, 10.0))
        << "note panel shows " << Note() << ", status " << Status(1);

    double level = 0;
    EXPECT_TRUE(Level().ToCDouble(&level)) << Level();
    EXPECT_TRUE(std::isfinite(level));
    EXPECT_GT(level, -30.0);
    long cents = 99;
    EXPECT_TRUE(Deviation().ToLong(&cents));
    EXPECT_LE(std::abs(cents), 3);
    // The frequency under the note, to a hundredth of a hertz.
    double hz = 0;
    const wxString frequency = Frequency();
    ASSERT_TRUE(frequency.EndsWith(" Hz")) << frequency;
    EXPECT_TRUE(frequency.BeforeLast(' ').ToCDouble(&hz)) << frequency;
    EXPECT_NEAR(hz, 440.0, 1.0) << frequency;
    EXPECT_EQ(frequency.AfterLast('.').BeforeFirst(' ').length(), 2u) << frequency;

    // Results keep coming while the tone plays (their rate is the live
    // benchmark's business, not a test's).
    const int before = counter.Results();
    EXPECT_TRUE(PumpUntil([&] { return counter.Results() >= before + 5; }, 30.0));
    EXPECT_EQ(Note(), "A4");

    Click("ID_BUTTON_Stop");
    ExpectIdleAfterStop();
    EXPECT_TRUE(PumpUntil([] { return RecordingStreams() == 0; }, 30.0))
        << "Stop closes the audio stream";
    Pump(0.3); // results queued before Stop do not bring the display back
    ExpectIdleAfterStop();
}

TEST_F(LiveMeasurementTest, StartTwiceRunsOneMeasurementAndStopWhileIdleChangesNothing)
{
    m_frame->GetStatusBar()->SetStatusText("untouched", 1);
    Click("ID_BUTTON_Stop");
    EXPECT_EQ(Status(1), "untouched");
    EXPECT_EQ(Level(), "  ---  ");

    Click("ID_BUTTON_Start");
    Click("ID_BUTTON_Start");
    EXPECT_TRUE(PumpUntil([] { return RecordingStreams() >= 1; }, 30.0));
    Pump(0.5);
    EXPECT_EQ(RecordingStreams(), 1);

    Click("ID_BUTTON_Stop");
    ExpectIdleAfterStop();
    EXPECT_TRUE(PumpUntil([] { return RecordingStreams() == 0; }, 30.0));
}

TEST_F(LiveMeasurementTest, ClosingDuringAMeasurementStopsItAndSavesTheSettings)
{
    TonePlayer tone(440);
    Click("ID_BUTTON_Start");
    ASSERT_TRUE(PumpUntil([] { return RecordingStreams() == 1; }, 30.0));

    delete m_frame;
    m_frame = nullptr;
    EXPECT_TRUE(wxFileExists(m_config.SettingsFile()));
    EXPECT_TRUE(PumpUntil([] { return RecordingStreams() == 0; }, 30.0));

    m_frame = new QuintavoFrame(nullptr); // for TearDown
}

TEST_F(LiveMeasurementTest, NoInputDeviceShowsTheReasonAndStopStillWorks)
{
    // A sound server nobody answers at: PortAudio finds no input device.
    const std::string server = std::getenv("PULSE_SERVER");
    setenv("PULSE_SERVER", "unix:/nonexistent/quintavo-no-server", 1);

    Click("ID_BUTTON_Start");
    wxString shown;
    const bool reported = PumpUntil(
        [&]
        {
            shown = Status(1);
            return shown.StartsWith("Audio input error: ");
        },
        30.0);
    setenv("PULSE_SERVER", server.c_str(), 1);
    EXPECT_TRUE(reported) << "status reads " << shown;
    // The whole message is in the field, cause and remedy, however narrow
    // the window (a longer text is ellipsized on screen, with a tooltip).
    EXPECT_NE(shown.Find("no audio input device found"), wxNOT_FOUND) << shown;
    EXPECT_TRUE(shown.EndsWith("measuring starts as soon as it works.")) << shown;

    Click("ID_BUTTON_Stop");
    ExpectIdleAfterStop();
}

TEST_F(LiveMeasurementTest, SettingsThatCannotBeMeasuredWithAreNamedAndNothingStarts)
{
    AppSettings& settings = AppSettings::Instance();
    settings.NumPointsPerFrame = 1000;
    Click("ID_BUTTON_Start");
    EXPECT_NE(Status(1).Find("frame length"), wxNOT_FOUND) << Status(1);
    Pump(0.3);
    EXPECT_EQ(RecordingStreams(), 0);

    settings.NumPointsPerFrame = 4096;
    settings.SamplingFrequency = 0.5;
    Click("ID_BUTTON_Start");
    EXPECT_NE(Status(1).Find("sampling frequency"), wxNOT_FOUND) << Status(1);
    Click("ID_BUTTON_Stop"); // still idle: nothing to stop
    EXPECT_NE(Status(1).Find("sampling frequency"), wxNOT_FOUND);
}
TEST_F(LiveMeasurementTest, LostInputBlanksTheDisplayAndItsReturnResumesMeasuring)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.Start());
    auto tone = std::make_unique<TonePlayer>(440);
    Click("ID_BUTTON_Start");
    ASSERT_TRUE(PumpUntil([&] { return Note() == "A4"; }, 30.0)) << Status(1);

    server.Kill();
    tone.reset();
    ASSERT_TRUE(PumpUntil([&] { return Status(1).StartsWith("Audio input lost"); }, 30.0))
        << Status(1);
    EXPECT_EQ(Note(), "---");
    EXPECT_EQ(Deviation(), "---");
    EXPECT_EQ(Level(), "---");
    EXPECT_EQ(m_bars[0]->GetValue(), 0.0);
    EXPECT_EQ(m_bars[1]->GetValue(), -100.0);
    Pump(0.5); // nothing heard before the loss comes back
    EXPECT_EQ(Note(), "---");

    ASSERT_TRUE(server.Start());
    tone = std::make_unique<TonePlayer>(440);
    EXPECT_TRUE(PumpUntil([&] { return Note() == "A4"; }, 30.0)) << Status(1);
    EXPECT_EQ(Status(1), "Processing state...");

    Click("ID_BUTTON_Stop");
    ExpectIdleAfterStop();
}

TEST_F(LiveMeasurementTest, AHungServerBlanksTheDisplayAndMeasuringResumesWhenItAnswers)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.Start());
    TonePlayer tone(440);
    Click("ID_BUTTON_Start");
    ASSERT_TRUE(PumpUntil([&] { return Note() == "A4"; }, 30.0)) << Status(1);

    // No block comes while the server is stopped, and closing the stream
    // hangs with it: the window hears of the loss all the same.
    server.Hang();
    EXPECT_TRUE(PumpUntil([&] { return Status(1).StartsWith("Audio input lost"); }, 10.0))
        << Status(1);
    EXPECT_EQ(Note(), "---");
    EXPECT_EQ(Level(), "---");

    server.Continue();
    EXPECT_TRUE(PumpUntil([&] { return Note() == "A4"; }, 30.0)) << Status(1);
    EXPECT_EQ(Status(1), "Processing state...");
    Click("ID_BUTTON_Stop");
    ExpectIdleAfterStop();
}

TEST_F(LiveMeasurementTest, StopStartAndCloseStayResponsiveWhileTheSoundServerHangs)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.Start());
    Click("ID_BUTTON_Start");
    ASSERT_TRUE(PumpUntil([] { return RecordingStreams() == 1; }, 30.0));

    server.Hang();
    // Stop returns although the stream cannot close; the rest of the
    // teardown goes on in the background, and a teardown that does not end
    // (the server hangs on) is given up on: the window does not say
    // "Stopping..." for good. Its timer needs the real event loop. The
    // window gives up within seconds; the audio library's own timeouts
    // take about a minute, so the wait ends before they do.
    Click("ID_BUTTON_Stop");
    EXPECT_TRUE(Status(1) == "Stopping..." || Status(1) == "Idle state.") << Status(1);
    EXPECT_EQ(Note(), "---");
    EXPECT_TRUE(WindowDriver::RunLoop(30.0, [&] { return Status(1) == "Idle state."; }))
        << Status(1);
    server.Continue();

    // A Start while the last teardown hangs does not wait for it: the new
    // run opens a stream of its own once the server answers. The stream
    // given up on may stay at the server beside it.
    Click("ID_BUTTON_Start");
    ASSERT_TRUE(PumpUntil([] { return RecordingStreams() >= 1; }, 30.0));
    EXPECT_TRUE(PumpUntil([&] { return Status(1) == "Processing state..."; }, 60.0)) << Status(1);
    server.Hang();
    Click("ID_BUTTON_Stop");
    Click("ID_BUTTON_Start");
    EXPECT_EQ(Status(1), "Processing state...");
    server.Continue();
    // The old stream may stay at the server for good (a teardown that
    // deadlocked in the library is given up on, not waited for).
    EXPECT_TRUE(PumpUntil([] { return RecordingStreams() >= 1; }, 60.0));
    // The new stream may itself have starved while the server hung (then
    // "Audio input lost" shows and the next retry resumes): it measures
    // again once the server answers.
    EXPECT_TRUE(PumpUntil([&] { return Status(1) == "Processing state..."; }, 60.0)) << Status(1);

    // Closing while hung: the settings are written, the window goes.
    server.Hang();
    delete m_frame;
    m_frame = nullptr;
    EXPECT_TRUE(wxFileExists(m_config.SettingsFile()));
    server.Continue();
    m_frame = new QuintavoFrame(nullptr); // for TearDown
}
TEST_F(LiveMeasurementTest, AChosenInputIsMeasuredKeptAcrossARestartAndAMissingOneFallsBack)
{
    TonePlayer first(440.0);                      // A4, default input
    TonePlayer second(659.26, 0.5, kSecondInput); // E5, the other one
    Pump(2.0);
    AppSettings::Instance().InputDevice = kSecondInput;
    Click("ID_BUTTON_Start");
    EXPECT_TRUE(PumpUntil([&] { return Note() == "E5"; }, 30.0)) << Note() << ", " << Status(1);
    EXPECT_EQ(Status(0), kSecondInput);
    Click("ID_BUTTON_Stop");
    EXPECT_EQ(Status(0), "");

    // A restart reads the choice back from the settings file.
    delete m_frame;
    AppSettings::Instance().InputDevice.clear();
    m_frame = new QuintavoFrame(nullptr);
    m_frame->Show();
    m_panels.clear();
    Collect(m_frame, m_panels);
    EXPECT_EQ(AppSettings::Instance().InputDevice, kSecondInput);
    Click("ID_BUTTON_Start");
    EXPECT_TRUE(PumpUntil([&] { return Note() == "E5"; }, 30.0)) << Note();
    Click("ID_BUTTON_Stop");

    // A device that is gone: the default input, and the status bar says so.
    AppSettings::Instance().InputDevice = "Unplugged USB Microphone";
    Click("ID_BUTTON_Start");
    EXPECT_TRUE(PumpUntil([&] { return Note() == "A4"; }, 30.0)) << Note();
    EXPECT_EQ(Status(0), "Input 'Unplugged USB Microphone' not found, using the system default");
    Click("ID_BUTTON_Stop");
    AppSettings::Instance().InputDevice.clear();
}

// The settings dialogs as the user works them while measuring: each is opened
// from the menu, changed and closed with Ok.
class LiveSettingsTest : public LiveMeasurementTest
{
protected:
    void SetUp() override
    {
        LiveMeasurementTest::SetUp();
        AppSettings::Instance().Assign(NoFileDefaults());
    }
    void TearDown() override
    {
        LiveMeasurementTest::TearDown();
        AppSettings::Instance().Assign(NoFileDefaults());
    }

    void UseDialog(const char* item, const std::function<void(wxDialog&)>& use)
    {
        DialogUser user(use);
        ASSERT_TRUE(WindowDriver::ChooseMenu(m_frame, "Settings", item)) << item;
        ASSERT_EQ(user.shown, 1) << item;
    }
    void SetReference(const char* hz)
    {
        UseDialog("Tuner...",
                  [hz](wxDialog& dialog)
                  {
                      Find<wxTextCtrl>(dialog, "ID_TEXTCTRL1")->SetValue(hz);
                      WindowDriver::Click(&dialog, "ID_BUTTON1");
                  });
    }
    // Picks the item `shown` of the drop-down `box`, then Ok.
    void Choose(const char* item, const char* box, const char* shown, const char* ok)
    {
        UseDialog(item,
                  [=](wxDialog& dialog)
                  {
                      auto* choice = Find<wxChoice>(dialog, box);
                      ASSERT_NE(choice, nullptr);
                      const int index = choice->FindString(shown);
                      ASSERT_NE(index, wxNOT_FOUND) << shown;
                      choice->SetSelection(index);
                      WindowDriver::Click(&dialog, ok);
                  });
    }
    template <typename T> static T* Find(wxDialog& dialog, const char* name)
    {
        auto* found = dynamic_cast<T*>(wxWindow::FindWindowByName(name, &dialog));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // No input was lost, but for the loss a starved machine causes at any
    // time (the audio thread got no CPU for half a second), which says so.
    void ExpectNoLossButStarvation(const ResultCounter& losses) const
    {
        std::vector<wxString> lost;
        std::copy_if(m_statusSeen.begin(), m_statusSeen.end(), std::back_inserter(lost),
                     [](const wxString& seen) { return seen.StartsWith("Audio input lost"); });
        EXPECT_EQ(losses.Results() > 0, !lost.empty());
        for (const wxString& seen : lost)
        {
            EXPECT_NE(seen.Find("no audio arrived"), wxNOT_FOUND) << seen;
        }
    }

    long Cents() const
    {
        long cents = 999;
        return Deviation().ToLong(&cents) ? cents : 999;
    }
    // The median deviation of the next `count` results that show `note`;
    // NaN when fewer than most of them do. A median, since a sound server
    // under load now and then drops samples, and a frame with a gap reads a
    // few cents off.
    double MedianCents(const char* note, int count = 7)
    {
        ResultCounter results;
        int seen = 0;
        std::vector<long> cents;
        PumpUntil(
            [&]
            {
                if (results.Results() > seen)
                {
                    seen = results.Results();
                    if (Note() == note)
                    {
                        cents.push_back(Cents());
                    }
                }
                return seen >= count;
            },
            30.0);
        if (static_cast<int>(cents.size()) <= count / 2)
        {
            return std::nan("");
        }
        std::sort(cents.begin(), cents.end());
        return static_cast<double>(cents[cents.size() / 2]);
    }
};

TEST_F(LiveSettingsTest, TheReadingFollowsANewReferenceAtOnceAndAnUnusableOneIsRefused)
{
    TonePlayer tone(440);
    Pump(2.0);
    ResultCounter losses(ID_INPUT_LOST);
    Click("ID_BUTTON_Start");
    ASSERT_TRUE(PumpUntil([&] { return Note() == "A4"; }, 30.0)) << Status(1);
    EXPECT_NEAR(MedianCents("A4"), 0.0, 2.0);

    // Taken by the dialog into the record, never by the run.
    SetReference("0");
    EXPECT_EQ(AppSettings::Instance().TuningBasisFrequency, 0.0);
    EXPECT_NE(Status(1).Find("not applied"), wxNOT_FOUND) << Status(1);
    EXPECT_NE(Status(1).Find("TuningBasisFrequency"), wxNOT_FOUND) << Status(1);
    EXPECT_NEAR(MedianCents("A4"), 0.0, 2.0);

    // 1200 * log2(440 / 442) = -7.85 cents, without Stop and Start.
    SetReference("442");
    EXPECT_EQ(Status(1), "Processing state...");
    EXPECT_TRUE(PumpUntil([&] { return Note() == "A4" && Cents() <= -6; }, 10.0))
        << Note() << " " << Deviation();
    EXPECT_NEAR(MedianCents("A4"), -7.85, 2.0);
    ExpectNoLossButStarvation(losses);
    EXPECT_EQ(RecordingStreams(), 1) << "a new reference needs no new stream";

    Click("ID_BUTTON_Stop");
    ExpectIdleAfterStop();
}

TEST_F(LiveSettingsTest, ANewRateOrInputDeviceReopensTheStreamAndMeasuringGoesOn)
{
    TonePlayer first(440.0);                      // A4, default input
    TonePlayer second(659.26, 0.5, kSecondInput); // E5, the other one
    Pump(2.0);
    ResultCounter losses(ID_INPUT_LOST);
    ResultCounter errors(ID_MEASUREMENT_ERROR);
    Click("ID_BUTTON_Start");
    ASSERT_TRUE(PumpUntil([&] { return Note() == "A4"; }, 30.0)) << Status(1);
    ASSERT_NE(RecordingFormats().find("44100Hz"), std::string::npos) << RecordingFormats();

    Choose("Algorithm...", "ID_COMBOBOX2", "48000", "ID_BUTTON1");
    EXPECT_EQ(AppSettings::Instance().SamplingFrequency, 48000.0);
    // The old stream closes and one at the new rate measures on.
    EXPECT_TRUE(PumpUntil(
        [] {
            return RecordingStreams() == 1 &&
                   RecordingFormats().find("48000Hz") != std::string::npos;
        },
        30.0))
        << RecordingFormats();
    // The display is blank until the new stream has filled its first frame.
    EXPECT_TRUE(PumpUntil([&] { return Note() == "A4"; }, 30.0)) << Note() << ", " << Status(1);
    EXPECT_NEAR(MedianCents("A4"), 0.0, 2.0);

    Choose("Audio Input...", "ID_AUDIO_DEVICE", kSecondInput, "ID_AUDIO_OK");
    EXPECT_TRUE(PumpUntil([&] { return Note() == "E5"; }, 30.0)) << Note() << ", " << Status(1);
    EXPECT_EQ(Status(0), kSecondInput);
    EXPECT_NEAR(MedianCents("E5"), 0.0, 2.0);
    EXPECT_TRUE(PumpUntil([] { return RecordingStreams() == 1; }, 30.0));

    // Seamless: no error, no loss, the status as it was.
    ExpectNoLossButStarvation(losses);
    EXPECT_EQ(errors.Results(), 0);
    EXPECT_EQ(Status(1), "Processing state...");
    Click("ID_BUTTON_Stop");
    ExpectIdleAfterStop();
}
} // namespace

// A guitarist's first minute: the instrument chosen from the dialog, the A
// string played 10 cents sharp, then the low E locked while the A sounds.
TEST_F(LiveSettingsTest, AGuitarsSoundingStringIsNamedAndALockedFarStringSaysSo)
{
    TonePlayer tone(110.0 * std::pow(2.0, 10.0 / 1200.0)); // A2 + 10 cents
    // The estimator the README tells guitarists to pick: the first-start
    // one reads low strings several cents off.
    AppSettings::Instance().AssignAlgorithm(*FindAlgorithmPreset("Harmonic Fit"));
    Pump(2.0);
    Click("ID_BUTTON_Start");
    Choose("Instrument...", "ID_INSTRUMENT", "Guitar (standard): E2 A2 D3 G3 B3 E4",
           "ID_INSTRUMENT_OK");
    EXPECT_EQ(AppSettings::Instance().Instrument, "Guitar (standard)");
    std::vector<StringRow*> rows;
    Collect(m_frame, rows);
    ASSERT_EQ(rows.size(), 1u);
    StringRow& row = *rows[0];
    EXPECT_TRUE(row.IsShown());
    EXPECT_EQ(row.GetStrings().size(), 6u);

    ASSERT_TRUE(PumpUntil([&] { return Note() == "A2" && row.GetReading().sounding == 1; }, 30.0))
        << Note() << " " << Status(1);
    EXPECT_NEAR(MedianCents("A2"), 10.0, 2.0);
    EXPECT_EQ(row.GetStatusText(), "Tune down");

    // String 6 (the low E) by its key, as a player would lock it.
    wxKeyEvent six(wxEVT_CHAR_HOOK);
    six.m_keyCode = '6';
    m_frame->GetEventHandler()->ProcessEvent(six);
    EXPECT_EQ(row.GetReading().locked, 0);
    ASSERT_TRUE(PumpUntil([&] { return Note() == "E2" && row.GetReading().far; }, 30.0))
        << Note() << " " << row.GetStatusText();
    EXPECT_EQ(row.GetStatusText(), "Far from E2");
    EXPECT_EQ(row.GetReading().sounding, -1);

    Click("ID_BUTTON_Stop");
}

// Tuning from one strum: a guitar strummed with every string off by a known
// amount, played through the sound server; the strum view shows each string
// within a cent of its pitch at once.
TEST_F(LiveSettingsTest, AStrumShowsEveryStringWithinACentOfItsPitch)
{
    using namespace plucked_strings;
    const std::vector<double> detunes = {-12.0, 7.0, 0.0, -3.5, 20.0, -22.0};
    std::vector<PluckedString> strings;
    for (std::size_t i = 0; i < detunes.size(); ++i)
    {
        strings.push_back({Detuned(GuitarTargets()[i], detunes[i]), GuitarStiffness()[i], 1.0});
    }
    constexpr int kRate = 44100;
    // Eight seconds, played over and over: long enough that most frames lie
    // inside one strum rather than across the seam.
    std::vector<double> strum = Strum(strings, 8 * kRate, kRate);
    double peak = 0.0;
    for (const double x : strum)
    {
        peak = std::max(peak, std::fabs(x));
    }
    for (double& x : strum)
    {
        x *= 0.5 / peak;
    }
    const AudioFileDir files;
    FilePlayer player(files.Write("strum.wav", strum, kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    Pump(2.0);
    Click("ID_BUTTON_Start");
    Choose("Instrument...", "ID_INSTRUMENT", "Guitar (standard): E2 A2 D3 G3 B3 E4",
           "ID_INSTRUMENT_OK");
    const int id = m_frame->GetMenuBar()->FindMenuItem("View", "Strum");
    ASSERT_NE(id, wxNOT_FOUND);
    ASSERT_TRUE(m_frame->GetMenuBar()->IsEnabled(id)) << "an instrument is chosen";
    wxCommandEvent pick(wxEVT_MENU, id);
    pick.SetInt(1);
    m_frame->ProcessWindowEvent(pick);
    std::vector<StrumView*> views;
    Collect(m_frame, views);
    ASSERT_EQ(views.size(), 1u);
    const StrumView& view = *views[0];
    ASSERT_TRUE(view.IsShown());

    const auto allWithinACent = [&]
    {
        const std::vector<StrumColumn>& columns = view.GetColumns();
        if (columns.size() != detunes.size())
        {
            return false;
        }
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            if (!columns[i].sounding || std::fabs(columns[i].cents - detunes[i]) > 1.0)
            {
                return false;
            }
        }
        return true;
    };
    const auto shown = [&]
    {
        std::string text;
        for (const StrumColumn& column : view.GetColumns())
        {
            text += std::string(column.name.utf8_str()) + (column.sounding ? " " : " (silent) ") +
                    std::to_string(column.cents) + "; ";
        }
        return text;
    };
    EXPECT_TRUE(PumpUntil(allWithinACent, 60.0)) << shown() << Status(1);
    const std::vector<wxString> names = {"E2", "A2", "D3", "G3", "B3", "E4"};
    for (std::size_t i = 0; i < names.size() && i < view.GetColumns().size(); ++i)
    {
        EXPECT_EQ(view.GetColumns()[i].name, names[i]);
    }
    Click("ID_BUTTON_Stop");
}

// An early-music player's first minute with a scale of their own: a Scala
// file loaded in the tuner dialog, its fifth degree played, the panel names
// the degree and its octave, with the deviation in tenths of a cent.
TEST_F(LiveSettingsTest, AScalaScaleLoadedInTheDialogNamesTheDegreePlayed)
{
    // Just major, degree 0 on the key note C4 (261.63 Hz, from A4 = 440):
    // degree 5 is 5/3 above it, 436.04 Hz.
    const std::string scale = m_config.ConfigHome() + "/just-major.scl";
    wxFileName::Mkdir(wxString::FromUTF8(m_config.ConfigHome()), wxS_DIR_DEFAULT,
                      wxPATH_MKDIR_FULL);
    std::ofstream(scale) << "! just-major.scl\nJust major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
    TonePlayer tone(440.0 * std::pow(2.0, -9.0 / 12.0) * 5.0 / 3.0);
    AppSettings::Instance().AssignAlgorithm(*FindAlgorithmPreset("Harmonic Fit"));
    Pump(2.0);
    Click("ID_BUTTON_Start");
    UseDialog("Tuner...",
              [&](wxDialog& dialog)
              {
                  auto* tuner = dynamic_cast<TunerSettings*>(&dialog);
                  ASSERT_NE(tuner, nullptr);
                  EXPECT_EQ(tuner->LoadScalaFiles({scale}), "");
                  EXPECT_EQ(Find<wxChoice>(dialog, "ID_COMBOBOX1")->GetStringSelection(),
                            "Scala Scale");
                  Find<wxOwnerDrawnComboBox>(dialog, "ID_COMBOBOX2")->SetValue("C");
                  Find<wxCheckBox>(dialog, "ID_CHECKTENTHS")->SetValue(true);
                  WindowDriver::Click(&dialog, "ID_BUTTON1");
              });
    EXPECT_EQ(AppSettings::Instance().ScalaFile, scale);
    EXPECT_EQ(AppSettings::Instance().Temperament, "Scala Scale");
    EXPECT_EQ(Status(2), "Scala Scale just-major.scl");

    ASSERT_TRUE(PumpUntil([&] { return Note() == "5 4"; }, 30.0)) << Note() << " " << Status(1);
    // Tenths, near 0: the played pitch is the scale's own.
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            double cents = 99.0;
            return Note() == "5 4" && Deviation().Contains(".") && Deviation().ToCDouble(&cents) &&
                   std::abs(cents) <= 1.0;
        },
        30.0))
        << Note() << " " << Deviation();
    Click("ID_BUTTON_Stop");
    ExpectIdleAfterStop();
}

// The strobe and the history on a live tone 20 cents sharp of A4: the
// strobe turns at the tone's 5.1 Hz error, measured from its phase, and the
// history scrolls while measuring and stands still once stopped.
TEST_F(LiveMeasurementTest, TheStrobeTurnsAtTheTonesErrorAndTheHistoryStandsStillWhenStopped)
{
    const double hz = 440.0 * std::pow(2.0, 20.0 / 1200.0);
    TonePlayer tone(hz);
    for (const char* view : {"Strobe", "History"})
    {
        const int id = m_frame->GetMenuBar()->FindMenuItem("View", view);
        ASSERT_NE(id, wxNOT_FOUND);
        wxCommandEvent pick(wxEVT_MENU, id);
        pick.SetInt(1);
        m_frame->ProcessWindowEvent(pick);
    }
    std::vector<StrobeView*> strobes;
    std::vector<HistoryView*> histories;
    Collect(m_frame, strobes);
    Collect(m_frame, histories);
    ASSERT_EQ(strobes.size(), 1u);
    ASSERT_EQ(histories.size(), 1u);
    StrobeView& strobe = *strobes[0];
    HistoryView& history = *histories[0];
    // The views animate from timers, which only the toolkit's own loop runs.
    const auto yieldUntil = [&](const std::function<bool()>& done, double seconds)
    {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < limit && !done())
        {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        return done();
    };
    Pump(2.0);
    Click("ID_BUTTON_Start");
    ASSERT_TRUE(PumpUntil([&] { return Note() == "A4" && strobe.IsLive(); }, 30.0))
        << Note() << " " << Status(1);
    // A few frames in, the drift comes from the phase turned between them.
    Pump(1.0);
    const double now = StrobeView::Now();
    EXPECT_NEAR(strobe.PhaseAt(0, now + 0.1) - strobe.PhaseAt(0, now), 0.1 * (hz - 440.0), 0.05);

    const double start = history.GetNow();
    EXPECT_TRUE(yieldUntil([&] { return history.GetNow() > start + 0.5; }, 30.0))
        << "the history scrolls while measuring";

    Click("ID_BUTTON_Stop");
    EXPECT_FALSE(strobe.IsLive());
    const double stopped = history.GetNow();
    yieldUntil([] { return false; }, 0.5);
    EXPECT_EQ(history.GetNow(), stopped) << "the history stands still once stopped";
}
