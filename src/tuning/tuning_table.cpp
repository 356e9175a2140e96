#include "tuning/tuning_table.h"

#include "tuning/tuning_names.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace
{
using TwelveCents = std::array<double, 12>;

struct Temperament
{
    const char* name;
    // Cents above the key note of the twelve steps, C to B as the sources
    // list them above C.
    TwelveCents cents;
};

// The tables are stored to the thousandth of a cent as the sources print
// them, rather than computed from their fifths, so every build and platform
// has the same targets. Each comment names the table's source and how the
// temperament is made; tests/tuning/temperaments_test.cpp checks both.
const std::array<Temperament, 8> kTemperaments = {{
    // Pure fifths from E-flat to G-sharp, the wolf between them. Cents of
    // the twelve-tone scale from E-flat to G-sharp in the Wikipedia article
    // "Pythagorean tuning" (and pyth_12.scl of the Scala scale archive).
    {TuningNames::kPythagorean,
     {0.0, 113.685, 203.910, 294.135, 407.820, 498.045, 611.730, 701.955, 815.640, 905.865, 996.090,
      1109.775}},
    // Fifths narrowed by 1/6 of the syntonic comma (698.371 cents), E-flat
    // to G-sharp: Silbermann's temperament in J. Murray Barbour, "Tuning and
    // Temperament" (1951), table of the meantone temperaments.
    {TuningNames::kSixthCommaMeantone,
     {0.0, 88.594, 196.741, 304.888, 393.482, 501.629, 590.224, 698.371, 786.965, 895.112, 1003.259,
      1091.853}},
    // Fifths narrowed by 1/5 of the syntonic comma (697.654 cents), E-flat
    // to G-sharp: Verheijen's temperament in Barbour (1951), same table.
    {TuningNames::kFifthCommaMeantone,
     {0.0, 83.576, 195.307, 307.039, 390.615, 502.346, 585.922, 697.654, 781.230, 892.961, 1004.693,
      1088.269}},
    // C-G, G-D, D-A and B-F# narrowed by 1/4 of the Pythagorean comma, the
    // other fifths pure: the table "Werckmeister I (III)" in the Wikipedia
    // article "Werckmeister temperament" (werck3.scl in the Scala archive).
    {TuningNames::kWerckmeister3,
     {0.0, 90.225, 192.180, 294.135, 390.225, 498.045, 588.270, 696.090, 792.180, 888.270, 996.090,
      1092.180}},
    // C-G-D-A-E narrowed by 1/4 of the syntonic comma (a pure third C-E),
    // F#-C# by a schisma, the rest pure: kirnberger.scl of the Scala
    // archive, as in Barbour (1951), table of Kirnberger's temperaments.
    {TuningNames::kKirnberger3,
     {0.0, 90.225, 193.157, 294.135, 386.314, 498.045, 590.224, 696.578, 792.180, 889.735, 996.090,
      1088.269}},
    // F-C-G-D-A-E-B narrowed by 1/6 of the Pythagorean comma, the rest pure:
    // vallotti.scl of the Scala archive, as in Barbour (1951).
    {TuningNames::kVallotti,
     {0.0, 94.135, 196.090, 298.045, 392.180, 501.955, 592.180, 698.045, 796.090, 894.135, 1000.000,
      1090.225}},
    // Thomas Young's second temperament (1799): Vallotti's moved a fifth
    // up, C-G-D-A-E-B-F# narrowed by 1/6 of the Pythagorean comma:
    // young2.scl of the Scala archive, as in Barbour (1951).
    {TuningNames::kYoung,
     {0.0, 90.225, 196.090, 294.135, 392.180, 498.045, 588.270, 698.045, 792.180, 894.135, 996.090,
      1090.225}},
    // Herbert Anton Kellner's reading of Bach (1977): C-G-D-A-E and B-F#
    // narrowed by 1/5 of the Pythagorean comma, the rest pure: kellner.scl
    // of the Scala archive.
    {TuningNames::kKellner,
     {0.0, 90.225, 194.526, 294.135, 389.052, 498.045, 588.270, 697.263, 792.180, 891.789, 996.090,
      1091.007}},
}};

// Twelve pitches to a period this close to an octave are read as a keyboard
// temperament and named C to B.
constexpr double kTwelveToneTolerance = 50.0;
} // namespace

std::optional<TuningTable> TemperamentTable(const std::string& name)
{
    for (const Temperament& temperament : kTemperaments)
    {
        if (name == temperament.name)
        {
            TuningTable table;
            table.degreeCents.assign(temperament.cents.begin(), temperament.cents.end());
            return table;
        }
    }
    return std::nullopt;
}

TuningTable StretchedEqualTable(double stretchCents)
{
    TuningTable table;
    table.periodCents = 1200.0 + stretchCents;
    table.degreeCents.clear();
    for (int step = 0; step < 12; ++step)
    {
        table.degreeCents.push_back(table.periodCents * step / 12.0);
    }
    table.onReference = true;
    return table;
}

TuningTable ScalaTable(const ScalaScale& scale, const std::optional<KeyboardMapping>& mapping)
{
    TuningTable table;
    table.periodCents = scale.cents.empty() ? 1200.0 : scale.cents.back();
    table.degreeCents.assign(1, 0.0);
    if (!scale.cents.empty())
    {
        table.degreeCents.insert(table.degreeCents.end(), scale.cents.begin(),
                                 scale.cents.end() - 1);
    }
    table.pitchClassNames = table.degreeCents.size() == 12 &&
                            std::abs(table.periodCents - 1200.0) < kTwelveToneTolerance;
    if (!table.pitchClassNames)
    {
        table.degreeNames = scale.names;
    }
    table.mapping = mapping;
    return table;
}
