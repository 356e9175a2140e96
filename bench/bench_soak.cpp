// Soak and fault runs of the live tuner, on the real main window: many
// Start/Stop cycles, a sound server that dies and comes back again and
// again, one that hangs and continues, and closing the window in the middle
// of measuring. Each prints its figures as counters; none asserts anything,
// the numbers are read. Needs a display and the test sound server: run it
// through bench/run_soak.sh (or bench/run_fault_soak.sh for the two server
// faults, three times over).
//
//   bench/run_soak.sh                                  all of them, full length
//   bench/run_soak.sh --benchmark_filter=StartStop     one of them
#include "app/quintavo_frame.h"
#include "audio/measurement_run.h"
#include "support/private_sound_server.h"
#include "support/temp_config_dir.h"
#include "support/tone_player.h"
#include "support/window_driver.h"

#include <benchmark/benchmark.h>
#include <wx/filefn.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using WindowDriver::Click;
using WindowDriver::Note;
using WindowDriver::RunLoop;
using WindowDriver::Status;

// What a loss and a return must take at most to count as shown in time.
constexpr double kLossShownMs = 1000;
constexpr double kReturnShownMs = 3000;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One line of /proc/self/status ("VmRSS", "Threads") as a number.
long ProcStatus(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind(field + ":", 0) == 0)
        {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

struct Spread
{
    std::vector<double> values;

    void Add(double value) { values.push_back(value); }
    double Median()
    {
        if (values.empty())
        {
            return 0;
        }
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    double Max() const
    {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    }
};

// A window on a private sound server of its own with an A4 playing into it,
// measuring once Measure() has seen the note: what every fault soak starts
// from.
struct SoakedWindow
{
    SoakedWindow()
    {
        server.Start();
        tone = std::make_unique<TonePlayer>(440);
        frame = new QuintavoFrame(nullptr);
        frame->Show();
    }
    ~SoakedWindow() { Close(); }
    SoakedWindow(const SoakedWindow&) = delete;
    SoakedWindow& operator=(const SoakedWindow&) = delete;

    // Closes the window, as its user would: before the figures that count
    // what closing leaves behind.
    void Close()
    {
        delete frame;
        frame = nullptr;
    }

    void Measure()
    {
        Click(frame, "ID_BUTTON_Start");
        RunLoop(30.0, [this] { return Note(frame) == "A4"; });
    }

    TempConfigDir config;
    PrivateSoundServer server;
    std::unique_ptr<TonePlayer> tone;
    QuintavoFrame* frame = nullptr;
};

void StartStopCycles(benchmark::State& state)
{
    const int cycles = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        SoakedWindow window;
        QuintavoFrame* frame = window.frame;
        RunLoop(2.0);

        Spread stops;
        long rssFirst = 0;
        long threadsFirst = 0;
        int notes = 0;
        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            Click(frame, "ID_BUTTON_Start");
            // Every tenth cycle runs until the note shows; the others stop
            // at once, in the middle of opening the stream.
            if (cycle % 10 == 0)
            {
                notes += RunLoop(10.0, [&] { return Note(frame) == "A4"; }) ? 1 : 0;
            }
            else
            {
                RunLoop(0.05);
            }
            const auto stop = Clock::now();
            Click(frame, "ID_BUTTON_Stop");
            stops.Add(MillisecondsSince(stop));
            RunLoop(10.0, [&] { return Status(frame) == "Idle state."; });
            if (cycle == 0)
            {
                rssFirst = ProcStatus("VmRSS");
                threadsFirst = ProcStatus("Threads");
            }
        }
        state.counters["cycles"] = cycles;
        state.counters["notes_shown"] = notes;
        state.counters["stop_median_ms"] = stops.Median();
        state.counters["stop_max_ms"] = stops.Max();
        state.counters["rss_first_kB"] = static_cast<double>(rssFirst);
        state.counters["rss_last_kB"] = static_cast<double>(ProcStatus("VmRSS"));
        state.counters["threads_first"] = static_cast<double>(threadsFirst);
        state.counters["threads_last"] = static_cast<double>(ProcStatus("Threads"));
        window.Close();
    }
}

// How the window followed a fault and the end of it, round after round.
struct FaultFigures
{
    Spread lost;
    Spread resumed;
    int missedLosses = 0;
    int missedReturns = 0;
    int lateLosses = 0;
    int lateReturns = 0;

    // The loss shows once the status says so and the note has gone.
    void WaitForLoss(wxFrame* frame, Clock::time_point since)
    {
        if (RunLoop(30.0,
                    [&] {
                        return Status(frame).StartsWith("Audio input lost") && Note(frame) == "---";
                    }))
        {
            lost.Add(MillisecondsSince(since));
            lateLosses += lost.values.back() > kLossShownMs ? 1 : 0;
        }
        else
        {
            ++missedLosses;
        }
    }
    // Measuring has resumed once the tone's note shows again.
    void WaitForReturn(wxFrame* frame, Clock::time_point since)
    {
        if (RunLoop(30.0, [&] { return Note(frame) == "A4"; }))
        {
            resumed.Add(MillisecondsSince(since));
            lateReturns += resumed.values.back() > kReturnShownMs ? 1 : 0;
        }
        else
        {
            ++missedReturns;
        }
    }
    void Report(benchmark::State& state, int rounds)
    {
        state.counters["rounds"] = rounds;
        state.counters["loss_shown_median_ms"] = lost.Median();
        state.counters["loss_shown_max_ms"] = lost.Max();
        state.counters["losses_over_1s"] = lateLosses;
        state.counters["losses_not_shown"] = missedLosses;
        state.counters["note_again_median_ms"] = resumed.Median();
        state.counters["note_again_max_ms"] = resumed.Max();
        state.counters["returns_over_3s"] = lateReturns;
        state.counters["notes_not_back"] = missedReturns;
        state.counters["stuck_threads"] = MeasurementRun::StuckThreads();
    }
};

// Measures in a soaked window, brings about one fault and its end per round
// (`faultRound`), and reports how the window followed them.
void RunFaultRounds(benchmark::State& state,
                    const std::function<void(SoakedWindow&, FaultFigures&, int)>& faultRound)
{
    const int rounds = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        SoakedWindow window;
        window.Measure();
        FaultFigures figures;
        for (int round = 0; round < rounds; ++round)
        {
            faultRound(window, figures, round);
        }
        Click(window.frame, "ID_BUTTON_Stop");
        window.Close();
        figures.Report(state, rounds);
    }
}

void ServerDiesAndReturns(benchmark::State& state)
{
    RunFaultRounds(state,
                   [](SoakedWindow& window, FaultFigures& figures, int)
                   {
                       window.server.Kill();
                       const auto killed = Clock::now();
                       window.tone.reset();
                       figures.WaitForLoss(window.frame, killed);
                       // The return counts from the moment the server answers
                       // again.
                       window.server.Start();
                       const auto back = Clock::now();
                       window.tone = std::make_unique<TonePlayer>(440);
                       figures.WaitForReturn(window.frame, back);
                   });
}

void ServerHangsAndContinues(benchmark::State& state)
{
    RunFaultRounds(state,
                   [](SoakedWindow& window, FaultFigures& figures, int round)
                   {
                       window.server.Hang();
                       const auto hung = Clock::now();
                       figures.WaitForLoss(window.frame, hung);
                       // Hung for a while longer, as long as a stalled server
                       // may be.
                       RunLoop(1.0 + round % 4);
                       window.server.Continue();
                       figures.WaitForReturn(window.frame, Clock::now());
                   });
}

void CloseWhileMeasuring(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        PrivateSoundServer server;
        server.Start();
        TonePlayer tone(440);
        Spread closes;
        int unsaved = 0;
        for (int round = 0; round < rounds; ++round)
        {
            TempConfigDir config;
            auto* frame = new QuintavoFrame(nullptr);
            frame->Show();
            Click(frame, "ID_BUTTON_Start");
            RunLoop(10.0, [&] { return Note(frame) == "A4"; });
            const auto close = Clock::now();
            delete frame;
            closes.Add(MillisecondsSince(close));
            unsaved += wxFileExists(config.SettingsFile()) ? 0 : 1;
        }
        state.counters["rounds"] = rounds;
        state.counters["close_median_ms"] = closes.Median();
        state.counters["close_max_ms"] = closes.Max();
        state.counters["settings_not_written"] = unsaved;
        state.counters["stuck_threads_left"] = MeasurementRun::StuckThreads();
    }
}

BENCHMARK(StartStopCycles)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ServerDiesAndReturns)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ServerHangsAndContinues)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CloseWhileMeasuring)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
