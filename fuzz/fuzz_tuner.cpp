// The tuner: any reference pitch, tuning system and key note, and lookups of
// any frequency in the table it builds.
#include "fuzz/fuzz_support.h"
#include "tuning/tuner_factory.h"
#include "tuning/tuning_names.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
double AnyDouble(FuzzedDataProvider& input)
{
    const std::uint64_t bits = input.ConsumeIntegral<std::uint64_t>();
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A pitch of the kind a tuner sees, or any double at all.
double Frequency(FuzzedDataProvider& input)
{
    if (input.ConsumeBool())
    {
        return AnyDouble(input);
    }
    return input.ConsumeFloatingPointInRange(1.0, 10000.0);
}

template <std::size_t N>
std::string Name(FuzzedDataProvider& input, const std::array<const char*, N>& names)
{
    if (input.ConsumeIntegralInRange(0, 7) == 0)
    {
        return input.ConsumeRandomLengthString(8);
    }
    return input.PickValueInArray(names);
}

bool IsPitchClass(const std::string& name)
{
    return std::find_if(TuningNames::kNoteNames.begin(), TuningNames::kNoteNames.end(),
                        [&name](const char* n)
                        { return name == n; }) != TuningNames::kNoteNames.end();
}

void CheckLookup(const Tuner& tuner, double frequency, bool saneReference)
{
    const TunerNote note = tuner.FindNote(frequency);
    const int cents = tuner.GetDeviation(note, frequency);
    if (note.IsNoNote())
    {
        FuzzCheck(cents == 0, "no note has no deviation");
        return;
    }
    FuzzCheck(std::isfinite(frequency) && frequency > 0.0, "only a usable frequency finds a note");
    FuzzCheck(frequency <= note.UpperLimit, "a note's window holds the frequency");
    FuzzCheck(IsPitchClass(note.Name) && note.Octave >= 0 && note.Octave <= 7,
              "a found note is one of the table's");
    if (saneReference)
    {
        // Windows are 100 cents wide around the equal-tempered pitch, and no
        // tuning moves a target by more than a quarter tone from it.
        FuzzCheck(std::abs(cents) <= 100, "the deviation stays within the window");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const double reference = Frequency(input);
    const std::string system = Name(input, TuningNames::kTuningSystemNames);
    const std::string keyNote = Name(input, TuningNames::kNoteNames);

    const auto tuner = TunerFactory().CreateTuner(reference, keyNote, system);
    tuner->CreateNoteTable();
    FuzzCheck(tuner->GetNotes().size() == 96, "the table spans C0 to B7");

    // Far from the ends of the double range, where the table's frequencies
    // are ordinary numbers, every note's own target finds that note.
    const bool saneReference = reference >= 1e-100 && reference <= 1e100;
    if (saneReference)
    {
        for (const TunerNote& note : tuner->GetNotes())
        {
            const TunerNote found = tuner->FindNote(note.Frequency);
            FuzzCheck(found.Name == note.Name && found.Octave == note.Octave,
                      "a note's target finds the note");
        }
    }
    while (input.remaining_bytes() > 0)
    {
        CheckLookup(*tuner, Frequency(input), saneReference);
    }
    return 0;
}
