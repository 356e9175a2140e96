// What a running measurement costs and how quickly it answers, measured on
// the real main window recording from the test sound server. Needs a display
// and the server: run it through bench/run_live.sh.
#include "app/quintavo_frame.h"
#include "support/temp_config_dir.h"
#include "support/tone_player.h"
#include "support/window_driver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

using WindowDriver::Click;
using WindowDriver::NotePanel;
using WindowDriver::RunLoop;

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

} // namespace
