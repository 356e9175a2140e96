// What a running measurement costs and how quickly it answers, measured on
// the real main window recording from the test sound server. Needs a display
// and the server: run it through bench/run_live.sh.
#include "app/quintavo_frame.h"
#include "support/temp_config_dir.h"
#include "support/tone_player.h"
#include "widgets/led_panel.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

void Click(wxWindow* frame, const char* name)
{
    wxWindow* button = wxWindow::FindWindowByName(name, frame);
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

wxLEDPanel* NotePanel(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* panel = dynamic_cast<wxLEDPanel*>(child))
        {
            return panel; // the note panel comes first
        }
        if (wxLEDPanel* found = NotePanel(child))
        {
            return found;
        }
    }
    return nullptr;
}

// Runs the real event loop (painting included) until `done` holds, checked
// every millisecond, or until the time is up. Without `done` nothing but the
// program itself runs in the loop, so its CPU use can be measured.
void RunLoop(double seconds, const std::function<bool()>& done = nullptr)
{
    wxEventLoop loop;
    wxTimer check;
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    check.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   if (!done || Clock::now() >= limit || done())
                   {
                       loop.Exit();
                   }
               });
    if (done)
    {
        check.Start(1);
    }
    else
    {
        check.StartOnce(static_cast<int>(seconds * 1000));
    }
    loop.Run();
}

void CpuWhileMeasuring(benchmark::State& state)
{
    for (auto _ : state)
    {
        TempConfigDir config;
        auto* frame = new QuintavoFrame(nullptr);
        frame->Show();
        TonePlayer tone(440);
        RunLoop(2.0);
        Click(frame, "ID_BUTTON_Start");
        RunLoop(10.0, [&] { return NotePanel(frame)->GetDisplayText() == "A4"; });

        const double cpu0 = CpuSeconds();
        const auto wall0 = Clock::now();
        RunLoop(20.0);
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        const double cpu = CpuSeconds() - cpu0;

        Click(frame, "ID_BUTTON_Stop");
        delete frame;
        state.SetIterationTime(wall);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    }
}

void LatencyToFirstNote(benchmark::State& state)
{
    for (auto _ : state)
    {
        TempConfigDir config;
        auto* frame = new QuintavoFrame(nullptr);
        frame->Show();
        // Digital silence keeps the sink rendering at low latency, so the
        // tone below starts at once.
        TonePlayer silence(440, 0.0);
        RunLoop(2.0);
        Click(frame, "ID_BUTTON_Start");

        std::vector<double> latencies;
        for (int run = 0; run < 5; ++run)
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

        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime(latencies[latencies.size() / 2]);
        state.counters["median_latency_ms"] = 1000.0 * latencies[latencies.size() / 2];
        state.counters["worst_latency_ms"] = 1000.0 * latencies.back();
    }
}

BENCHMARK(CpuWhileMeasuring)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(LatencyToFirstNote)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
