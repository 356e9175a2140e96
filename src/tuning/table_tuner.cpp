#include "tuning/table_tuner.h"

#include "tuning/cents.h"
#include "tuning/tuning_names.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace
{
// The tuner's range in cents from A4: C0 and B7 of equal temperament with
// half a semitone beyond each.
constexpr double kLowestCents = -5750.0;
constexpr double kHighestCents = 3850.0;
constexpr int kReferenceNoteNumber = 57; // A4, 12 * octave + pitch class
// The most notes a table holds; a finer table (only a hand-made one can ask
// for it, files are refused before) is left empty rather than searched.
constexpr double kMaxNotes = 65536.0;

long long FloorDiv(long long value, long long divisor)
{
    const long long quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

bool IsUsable(double frequency)
{
    return std::isfinite(frequency) && frequency > 0.0;
}

// One note of the table before its window is known.
struct Placed
{
    double frequency;
    std::string name;
    int octave;
    int degree;
};

class Layout
{
public:
    explicit Layout(const TuningTable& table) : m_table(table) {}

    // Cents above degree 0 of any degree, counting on through the periods.
    double DegreeCents(long long degree) const
    {
        const auto size = static_cast<long long>(m_table.degreeCents.size());
        const long long period = FloorDiv(degree, size);
        return static_cast<double>(period) * m_table.periodCents +
               m_table.degreeCents[static_cast<std::size_t>(degree - period * size)];
    }

    // Name and octave of the degree `degree` above the note numbered
    // `baseNote` (12 * octave + pitch class).
    void Name(Placed& note, long long baseNote, long long degree) const
    {
        const auto size = static_cast<long long>(m_table.degreeCents.size());
        if (m_table.pitchClassNames)
        {
            const long long number = baseNote + degree;
            note.name = TuningNames::kNoteNames[static_cast<std::size_t>(
                number - 12 * FloorDiv(number, 12))];
            note.octave = static_cast<int>(FloorDiv(number, 12));
            return;
        }
        const long long period = FloorDiv(degree, size);
        const auto index = static_cast<std::size_t>(degree - period * size);
        note.name =
            index < m_table.degreeNames.size() ? m_table.degreeNames[index] : std::to_string(index);
        note.octave = static_cast<int>(FloorDiv(baseNote, 12) + period);
    }

    // The degrees over the tuner's range, degree 0 on note `baseNote` of
    // equal temperament from the reference.
    std::vector<Placed> OnKeyNote(double reference, int baseNote) const
    {
        const double anchor = 100.0 * (baseNote - kReferenceNoteNumber);
        const double period = m_table.periodCents;
        std::vector<Placed> notes;
        const auto size = static_cast<long long>(m_table.degreeCents.size());
        for (long long degree = 0; degree < size; ++degree)
        {
            const double cents = m_table.degreeCents[static_cast<std::size_t>(degree)];
            const auto first =
                static_cast<long long>(std::ceil((kLowestCents - anchor - cents) / period));
            const auto last =
                static_cast<long long>(std::floor((kHighestCents - anchor - cents) / period));
            for (long long repeat = first; repeat <= last; ++repeat)
            {
                Placed note{reference, std::string(), 0, static_cast<int>(degree)};
                ShiftByCents(note.frequency, anchor + static_cast<double>(repeat) * period + cents);
                Name(note, baseNote, repeat * size + degree);
                notes.push_back(std::move(note));
            }
        }
        return notes;
    }

    // The mapped keys from the first to the last, tuned from the mapping's
    // reference key.
    std::vector<Placed> OnKeys(const KeyboardMapping& mapping) const
    {
        const auto size = static_cast<long long>(m_table.degreeCents.size());
        const long long periodDegree = mapping.periodDegree > 0 ? mapping.periodDegree : size;
        // The degree a key plays, counted on through the patterns; false
        // for an unmapped key.
        const auto degreeOf = [&](long long key, long long& degree)
        {
            const long long offset = key - mapping.middleKey;
            if (mapping.size == 0)
            {
                degree = offset;
                return true;
            }
            const long long pattern = FloorDiv(offset, mapping.size);
            const auto index = static_cast<std::size_t>(offset - pattern * mapping.size);
            const int mapped = index < mapping.degrees.size() ? mapping.degrees[index] : -1;
            degree = pattern * periodDegree + mapped;
            return mapped >= 0;
        };
        std::vector<Placed> notes;
        long long referenceDegree = 0;
        if (!degreeOf(mapping.referenceKey, referenceDegree))
        {
            return notes;
        }
        const double referenceCents = DegreeCents(referenceDegree);
        for (long long key = mapping.firstKey; key <= mapping.lastKey; ++key)
        {
            long long degree = 0;
            if (!degreeOf(key, degree))
            {
                continue;
            }
            Placed note{mapping.referenceFrequency, std::string(), 0,
                        static_cast<int>(degree - size * FloorDiv(degree, size))};
            ShiftByCents(note.frequency, DegreeCents(degree) - referenceCents);
            // MIDI key 60 is C4, note number 48.
            if (m_table.pitchClassNames)
            {
                Name(note, key - 12, 0);
            }
            else
            {
                Name(note, mapping.middleKey - 12, degree);
            }
            notes.push_back(std::move(note));
        }
        return notes;
    }

private:
    const TuningTable& m_table;
};

// The pitch halfway between two, in cents. A mapping whose patterns lie
// hundreds of octaves apart puts targets where their product leaves the
// range of a double; their roots do not (elsewhere the product's root is
// kept, to the last bit, as the windows have always been drawn).
double Halfway(double a, double b)
{
    const double product = a * b;
    if (std::isfinite(product) && product >= std::numeric_limits<double>::min())
    {
        return std::sqrt(product);
    }
    return std::sqrt(a) * std::sqrt(b);
}

// `edge` mirrored about `frequency`, in cents, by the same care.
double Mirrored(double frequency, double edge)
{
    const double square = frequency * frequency;
    if (std::isfinite(square) && square >= std::numeric_limits<double>::min())
    {
        return square / edge;
    }
    return frequency * (frequency / edge);
}

// Windows halfway to the neighbours, in cents; the ends mirror the one
// neighbour they have, or, where that gives nothing (a lone note, or one
// the scale lists twice), take a quarter tone like the classic systems.
std::vector<TunerNote> WithWindows(std::vector<Placed> placed)
{
    placed.erase(std::remove_if(placed.begin(), placed.end(),
                                [](const Placed& note) { return !IsUsable(note.frequency); }),
                 placed.end());
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.frequency < b.frequency; });
    std::vector<TunerNote> notes;
    notes.reserve(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        const double frequency = placed[i].frequency;
        TunerNote note(frequency, placed[i].name, placed[i].octave, placed[i].degree);
        const double below = i > 0 ? Halfway(placed[i - 1].frequency, frequency) : 0.0;
        const double above =
            i + 1 < placed.size() ? Halfway(frequency, placed[i + 1].frequency) : 0.0;
        // Rounding must never leave a target outside its own window, even
        // between two targets an ulp apart.
        if (below > 0.0)
        {
            note.LowerLimit = std::min(below, frequency);
        }
        else if (above > 0.0 && Mirrored(frequency, above) < frequency)
        {
            note.LowerLimit = Mirrored(frequency, above);
        }
        if (above > 0.0)
        {
            note.UpperLimit = std::max(above, frequency);
        }
        else if (below > 0.0 && Mirrored(frequency, below) > frequency)
        {
            note.UpperLimit = Mirrored(frequency, below);
        }
        notes.push_back(std::move(note));
    }
    return notes;
}
} // namespace

TableTuner::TableTuner(double referenceFrequency, const std::string& keyNote, TuningTable table)
    : Tuner(referenceFrequency, keyNote), m_table(std::move(table))
{
    if (m_table.degreeCents.empty())
    {
        m_table.degreeCents.assign(1, 0.0);
    }
    if (m_table.pitchClassNames && m_table.degreeCents.size() != 12)
    {
        m_table.pitchClassNames = false;
    }
}

void TableTuner::ApplyTuning()
{
    const Layout layout(m_table);
    if (m_table.mapping)
    {
        ReplaceNotes(WithWindows(layout.OnKeys(*m_table.mapping)));
        return;
    }
    const double reference = GetReferenceFrequency();
    const double period = m_table.periodCents;
    const double size = static_cast<double>(m_table.degreeCents.size());
    const bool finite = std::all_of(m_table.degreeCents.begin(), m_table.degreeCents.end(),
                                    [](double cents) { return std::isfinite(cents); });
    if (!IsUsable(reference) || !IsUsable(period) || !finite ||
        size * ((kHighestCents - kLowestCents) / period + 1.0) > kMaxNotes)
    {
        ReplaceNotes({});
        return;
    }
    const int baseNote = m_table.onReference ? kReferenceNoteNumber
                                             : kReferenceNoteNumber - GetKeyNoteIndex(GetKeyNote());
    ReplaceNotes(WithWindows(layout.OnKeyNote(reference, baseNote)));
}
