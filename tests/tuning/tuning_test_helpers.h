#pragma once

#include "tuning/instruments.h"
#include "tuning/tuner.h"
#include "tuning/tuner_note.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// A tuner of type T with its table built, as the processing thread uses it.
template <typename T> std::unique_ptr<T> MakeBuiltTuner(double basis, const std::string& keyNote)
{
    auto tuner = std::make_unique<T>(basis, keyNote);
    tuner->CreateNoteTable();
    return tuner;
}

// The table entry with this name and octave; fails the test when absent.
inline TunerNote TableNote(const Tuner& tuner, const std::string& name, int octave)
{
    for (const TunerNote& note : tuner.GetNotes())
    {
        if (note.Name == name && note.Octave == octave)
        {
            return note;
        }
    }
    ADD_FAILURE() << "no " << name << octave << " in the table";
    return TunerNote::NoNote();
}

inline std::string NoteText(const TunerNote& note)
{
    return note.Name + std::to_string(note.Octave);
}

// Interval in cents, written independently of the code under test.
inline double CentsBetween(double from, double to)
{
    return 1200.0 * std::log2(to / from);
}

// One target frequency of a tuned table, for a key note.
struct KeyTargetCase
{
    const char* key;
    const char* name;
    int octave;
    double frequency;
};

inline void PrintTo(const KeyTargetCase& c, std::ostream* os)
{
    *os << "key " << c.key << ": " << c.name << c.octave << " = " << c.frequency;
}

// One lookup under a key note: frequency in, note and truncated cents out.
struct KeyLookupCase
{
    const char* key;
    double frequency;
    const char* note;
    int deviation;
};

inline void PrintTo(const KeyLookupCase& c, std::ostream* os)
{
    *os << "key " << c.key << ", " << c.frequency << " Hz -> " << c.note << ' ' << c.deviation;
}

// The open strings of the preset of that name as note numbers; fails the
// test when there is no such preset.
inline std::vector<int> PresetNotes(const char* name)
{
    const InstrumentPreset* preset = Instruments::FindPreset(name);
    if (preset == nullptr)
    {
        ADD_FAILURE() << "no preset " << name;
        return {};
    }
    return ParseStringList(preset->strings).notes;
}
