#pragma once

#include "tuning/scala_file.h"

#include <optional>
#include <string>
#include <vector>

// A tuning given as a table: the pitches of one period's scale degrees and
// how they are named and placed. The table tuner (table_tuner.h) repeats
// the degrees over the tuner's eight octaves; the built-in temperaments, the
// stretched equal temperament and Scala scales are all tables.
struct TuningTable
{
    // Cents above degree 0 of degrees 0 to n-1; the first is 0.
    std::vector<double> degreeCents{0.0};
    // The interval the degrees repeat at, in cents.
    double periodCents = 1200.0;
    // Twelve degrees an octave, named C to B up from the key note (or from
    // A for a table placed on the reference). Otherwise the degrees are
    // named by degreeNames, or numbered from 0 when it is empty.
    bool pitchClassNames = true;
    std::vector<std::string> degreeNames;
    // Degree 0 sits on A4 at the reference pitch rather than on the key
    // note's equal-tempered pitch.
    bool onReference = false;
    // When given, the mapping places the degrees on keys, with its own
    // reference key and frequency, and the key note and reference pitch do
    // not apply.
    std::optional<KeyboardMapping> mapping;
};

// The table of a built-in temperament (TuningNames::kTemperamentNames,
// except the stretched equal temperament and the Scala scale), or nothing
// for any other name.
std::optional<TuningTable> TemperamentTable(const std::string& name);

// Twelve equal steps to an octave widened by `stretchCents`, placed on A4:
// each octave away from A4 moves the pitch that many cents further out.
TuningTable StretchedEqualTable(double stretchCents);

// A Scala scale, placed on the key note or by its keyboard mapping. A scale
// of twelve pitches to a period within a quarter tone of the octave is
// named C to B like the temperaments; any other by its degrees.
TuningTable ScalaTable(const ScalaScale& scale, const std::optional<KeyboardMapping>& mapping);
