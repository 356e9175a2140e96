// What a running measurement costs and how quickly it answers, measured on
// the real main window recording from the test sound server: CPU per thread
// while measuring (normal and low-power), with the window idle, and a peer
// tuner's on the same server. Needs a display and the server: run it
// through bench/run_live.sh (median of three runs:
// bench/run_live.sh --benchmark_repetitions=3).
#include "app/quintavo_frame.h"
#include "app/view_choice.h"
#include "app/window_geometry.h"
#include "core/app_settings.h"
#include "core/settings_defaults.h"
#include "core/settings_file.h"
#include "support/temp_config_dir.h"
#include "support/tone_player.h"
#include "support/window_driver.h"
#include "widgets/strobe_view.h"

#include <benchmark/benchmark.h>
#include <wx/eventfilter.h>
#include <wx/fileconf.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// CPU seconds used so far by each thread of process `pid` (0: this one),
// summed by thread name.
std::map<std::string, double> ThreadCpu(pid_t pid = 0)
{
    const std::string base =
        pid == 0 ? std::string("/proc/self/task") : "/proc/" + std::to_string(pid) + "/task";
    std::map<std::string, double> seconds;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(base, error))
    {
        std::ifstream in(task.path() / "stat");
        std::string line;
        std::getline(in, line);
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
        {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        unsigned long utime = 0;
        unsigned long stime = 0;
        // After the name: state is field 3; utime and stime are 14 and 15.
        for (int f = 3; f <= 15 && rest >> field; ++f)
        {
            if (f == 14)
            {
                utime = std::stoul(field);
            }
            if (f == 15)
            {
                stime = std::stoul(field);
            }
        }
        seconds[line.substr(open + 1, close - open - 1)] += (utime + stime) / tick;
    }
    return seconds;
}

using WindowDriver::Click;
using WindowDriver::NotePanel;
using WindowDriver::RunLoop;

constexpr double kMeasureSeconds = 30.0;

// Percent of one core per thread over `seconds` of the event loop.
void ReportThreads(benchmark::State& state, const std::map<std::string, double>& before,
                   double wall)
{
    const std::map<std::string, double> after = ThreadCpu();
    double total = 0.0;
    for (const auto& [name, used] : after)
    {
        const auto earlier = before.find(name);
        const double delta = used - (earlier == before.end() ? 0.0 : earlier->second);
        total += delta;
        if (delta > 0.0)
        {
            // The main thread carries the program's name; call it the GUI.
            const std::string label = name == "bench_live" ? "gui" : name;
            state.counters[label + "_percent"] = 100.0 * delta / wall;
        }
    }
    state.counters["total_percent"] = 100.0 * total / wall;
}

// Whole-program CPU while a steady tone is measured (arg 1: in the low-power
// setting; arg 3: with an instrument, a violin, whose A string the tone is,
// so the string row is shown and lit), per thread.
void CpuWhileMeasuring(benchmark::State& state)
{
    for (auto _ : state)
    {
        TempConfigDir config;
        if (state.range(2) != 0)
        {
            SettingsValues violin = NoFileDefaults();
            violin.Instrument = "Violin";
            std::filesystem::create_directories(config.SettingsDir());
            SaveSettingsFile(config.SettingsFile(), violin);
        }
        auto* frame = new QuintavoFrame(nullptr);
        frame->Show();
        AppSettings::Instance().LowPower = state.range(0) != 0;
        AppSettings::Instance().HopSamples = static_cast<std::int32_t>(state.range(1));
        TonePlayer tone(440);
        RunLoop(2.0);
        Click(frame, "ID_BUTTON_Start");
        RunLoop(10.0, [&] { return NotePanel(frame)->GetDisplayText() == "A4"; });

        const auto before = ThreadCpu();
        const auto wall0 = Clock::now();
        RunLoop(kMeasureSeconds);
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        ReportThreads(state, before, wall);

        Click(frame, "ID_BUTTON_Stop");
        delete frame;
        AppSettings::Instance().LowPower = false;
        AppSettings::Instance().HopSamples = 0;
        state.SetIterationTime(wall);
    }
}

// Counts the paints of one window: the frames an animated view reached.
class PaintCounter : public wxEventFilter
{
public:
    explicit PaintCounter(wxWindow* window) : m_window(window) { wxEvtHandler::AddFilter(this); }
    ~PaintCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == m_window)
        {
            ++m_paints;
        }
        return Event_Skip;
    }
    long Paints() const { return m_paints; }

private:
    wxWindow* m_window;
    long m_paints = 0;
};

// Whole-program CPU while a steady tone is measured with the views of arg 0
// shown: 0 the LED panels (the first-start window), 1 the strobe, 2 the
// history, 3 all three; and the frames a second the strobe is painted. The
// tone is arg 1 cents sharp of A4: 3 moves the strobe's stripes some forty
// pixels a second, 0 leaves them standing.
void CpuWithViews(benchmark::State& state)
{
    for (auto _ : state)
    {
        TempConfigDir config;
        ViewChoice views;
        views.panels = state.range(0) == 0 || state.range(0) == 3;
        views.strobe = state.range(0) == 1 || state.range(0) == 3;
        views.history = state.range(0) == 2 || state.range(0) == 3;
        {
            std::filesystem::create_directories(config.SettingsDir());
            wxFileConfig file(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString,
                              wxCONFIG_USE_LOCAL_FILE);
            views.Write(file);
            wxFileOutputStream out(config.SettingsDir() + WindowGeometry::kFileName);
            file.Save(out);
        }
        auto* frame = new QuintavoFrame(nullptr);
        frame->Show();
        std::vector<StrobeView*> strobes;
        for (wxWindow* child : frame->GetChildren())
        {
            for (wxWindow* grandchild : child->GetChildren())
            {
                if (auto* strobe = dynamic_cast<StrobeView*>(grandchild))
                {
                    strobes.push_back(strobe);
                }
            }
        }
        TonePlayer tone(440.0 * std::pow(2.0, static_cast<double>(state.range(1)) / 1200.0));
        RunLoop(2.0);
        Click(frame, "ID_BUTTON_Start");
        RunLoop(10.0, [&] { return NotePanel(frame)->GetDisplayText() == "A4"; });

        PaintCounter paints(strobes.empty() ? nullptr : strobes[0]);
        const auto before = ThreadCpu();
        const auto wall0 = Clock::now();
        RunLoop(kMeasureSeconds);
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        ReportThreads(state, before, wall);
        if (views.strobe)
        {
            state.counters["strobe_fps"] = paints.Paints() / wall;
        }

        Click(frame, "ID_BUTTON_Stop");
        delete frame;
        state.SetIterationTime(wall);
    }
}

// The window open, nothing measured.
void CpuIdle(benchmark::State& state)
{
    for (auto _ : state)
    {
        TempConfigDir config;
        auto* frame = new QuintavoFrame(nullptr);
        frame->Show();
        RunLoop(2.0);
        const auto before = ThreadCpu();
        const auto wall0 = Clock::now();
        RunLoop(kMeasureSeconds);
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        ReportThreads(state, before, wall);
        delete frame;
        state.SetIterationTime(wall);
    }
}

// A peer tuner (lingot, from Debian) measuring the same tone on the same
// sound server and display, for a side-by-side figure.
void PeerLingot(benchmark::State& state)
{
    for (auto _ : state)
    {
        TonePlayer tone(440);
        const pid_t pid = fork();
        if (pid == 0)
        {
            execlp("lingot", "lingot", static_cast<char*>(nullptr));
            _exit(127);
        }
        RunLoop(5.0);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0)
        {
            state.SkipWithError("lingot is not installed or did not start");
            return;
        }
        const auto before = ThreadCpu(pid);
        const auto wall0 = Clock::now();
        RunLoop(kMeasureSeconds);
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        const auto after = ThreadCpu(pid);
        double total = 0.0;
        for (const auto& [name, used] : after)
        {
            const auto earlier = before.find(name);
            total += used - (earlier == before.end() ? 0.0 : earlier->second);
        }
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
        state.counters["total_percent"] = 100.0 * total / wall;
        state.SetIterationTime(wall);
    }
}

void LatencyToFirstNote(benchmark::State& state)
{
    for (auto _ : state)
    {
        TempConfigDir config;
        auto* frame = new QuintavoFrame(nullptr);
        frame->Show();
        AppSettings::Instance().HopSamples = static_cast<std::int32_t>(state.range(0));
        // Digital silence keeps the sink rendering at low latency, so the
        // tone below starts at once.
        TonePlayer silence(440, 0.0);
        RunLoop(2.0);
        Click(frame, "ID_BUTTON_Start");

        std::vector<double> latencies;
        for (int run = 0; run < 10; ++run)
        {
            RunLoop(3.0, [&] { return NotePanel(frame)->GetDisplayText() == "---"; });
            RunLoop(1.5); // the level decays below the threshold
            const auto start = Clock::now();
            {
                TonePlayer tone(440);
                RunLoop(5.0, [&] { return NotePanel(frame)->GetDisplayText() == "A4"; });
            }
            latencies.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        Click(frame, "ID_BUTTON_Stop");
        delete frame;
        AppSettings::Instance().HopSamples = 0;

        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime(latencies[latencies.size() / 2]);
        state.counters["median_latency_ms"] = 1000.0 * latencies[latencies.size() / 2];
        state.counters["worst_latency_ms"] = 1000.0 * latencies.back();
    }
}

BENCHMARK(CpuIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// (low power, hop, instrument): today's default, low power, the fastest
// update rate, and the last two with a violin's strings.
BENCHMARK(CpuWhileMeasuring)
    ->ArgNames({"low_power", "hop", "instrument"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 512, 0})
    ->Args({0, 0, 1})
    ->Args({0, 512, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(CpuWithViews)
    ->ArgNames({"views", "cents"})
    ->Args({0, 3})
    ->Args({1, 3})
    ->Args({1, 0})
    ->Args({2, 3})
    ->Args({3, 3})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(PeerLingot)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// Onset to the first right note on screen, median and worst of ten: today's
// one frame per reading, and the fastest update rate.
BENCHMARK(LatencyToFirstNote)
    ->ArgName("hop")
    ->Arg(0)
    ->Arg(512)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
