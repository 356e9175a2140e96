#pragma once

#include "tuning/note_names.h"

#include <vector>

// What the tuner needs to know of the instrument being tuned, as plain
// values: its open strings (note numbers, empty for the chromatic tuner), a
// capo, how far its written notes lie from concert pitch and how notes are
// named. The default is the chromatic tuner at concert pitch with English
// sharps, which shows exactly what the tuner always showed.
struct InstrumentSetup
{
    std::vector<int> strings;
    int capo = 0;
    // Semitones from concert to written pitch (Transpositions::Parse).
    int transposition = 0;
    NoteNameStyle style = NoteNameStyle::EnglishSharps;
};
