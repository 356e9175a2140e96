// What reading a note costs per frame: the chromatic tuner's lookup against
// an instrument's string detection, each with the names written as shown.
// At the live tuner's fastest update rate (one reading every 512 samples at
// 44.1 kHz, 86 a second) the share of a core is 86 times the time shown.
#include "measure/note_reader.h"
#include "tuning/instruments.h"
#include "tuning/tuner_factory.h"
#include "tuning/tuning_names.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Frequencies over the range of the instruments, a few cents off the notes.
std::vector<double> Readings()
{
    std::vector<double> readings;
    for (double f = 30.0; f < 2000.0; f *= std::pow(2.0, 37.0 / 1200.0))
    {
        readings.push_back(f);
    }
    return readings;
}

void BenchRead(benchmark::State& state, const char* instrument)
{
    const std::unique_ptr<Tuner> tuner =
        TunerFactory().CreateTuner(440.0, "A", TuningNames::kEqualTemperament);
    tuner->CreateNoteTable();
    InstrumentSetup setup;
    if (const InstrumentPreset* preset = Instruments::FindPreset(instrument))
    {
        setup.strings = ParseStringList(preset->strings).notes;
    }
    NoteReader reader(*tuner, setup);
    const std::vector<double> readings = Readings();
    std::size_t i = 0;
    for (auto _ : state)
    {
        FrameResult result;
        result.frequency = readings[i];
        result.noteText = "---";
        reader.Read(result);
        benchmark::DoNotOptimize(result);
        i = (i + 1) % readings.size();
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK_CAPTURE(BenchRead, Chromatic, "Chromatic");
BENCHMARK_CAPTURE(BenchRead, Guitar, "Guitar (standard)");
BENCHMARK_CAPTURE(BenchRead, TwelveString, "Guitar (12-string)");

BENCHMARK_MAIN();
