#include "tuning/tuner.h"

#include "tuning/cents.h"
#include "tuning/tuning_names.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace
{
constexpr int kLowestOctave = 0;
constexpr int kHighestOctave = 7;
constexpr int kReferenceOctave = 4;
constexpr const char* kReferenceName = "A";

bool IsUsableFrequency(double frequency)
{
    return std::isfinite(frequency) && frequency > 0.0;
}
} // namespace

Tuner::Tuner(double referenceFrequency, const std::string& keyNote)
    : m_referenceFrequency(referenceFrequency), m_keyNote(keyNote)
{
}

void Tuner::CreateNoteTable()
{
    m_notes.clear();
    m_notes.reserve(96);

    // Walking outward from A4 with relative steps, rather than using a closed
    // formula, keeps A4 exactly at the reference pitch. Both walks stop on the
    // octave number alone, so they end after a fixed count whatever the
    // reference frequency is (zero, negative, NaN or infinite included).
    const TunerNote start(m_referenceFrequency, kReferenceName, kReferenceOctave,
                          GetKeyNoteIndex(m_keyNote));
    for (TunerNote note = start; note.Octave <= kHighestOctave;
         note = note.GetNeighbour(TunerNote::kUp))
    {
        m_notes.push_back(note);
    }
    for (TunerNote note = start.GetNeighbour(TunerNote::kDown); note.Octave >= kLowestOctave;
         note = note.GetNeighbour(TunerNote::kDown))
    {
        m_notes.push_back(note);
    }

    // Stable, so notes whose frequencies coincide (all of them for a
    // degenerate reference) keep a defined order.
    std::stable_sort(m_notes.begin(), m_notes.end());

    ApplyTuning();
}

TunerNote Tuner::FindNote(double frequency) const
{
    if (!IsUsableFrequency(frequency))
    {
        return TunerNote::NoNote();
    }
    // Adjacent windows meet only up to rounding. Where they overlap, the
    // lower note wins because the table is walked upward. Where rounding
    // leaves a gap of a few ulps, the gap joins the upper window: otherwise a
    // frequency between two notes would find neither. The table stays in
    // window order because it is sorted before the tuning moves any target.
    for (std::size_t i = 0; i < m_notes.size(); ++i)
    {
        const TunerNote& note = m_notes[i];
        double lowerEdge = note.LowerLimit;
        if (i > 0 && m_notes[i - 1].UpperLimit < lowerEdge)
        {
            lowerEdge = m_notes[i - 1].UpperLimit;
        }
        if (lowerEdge < frequency && frequency <= note.UpperLimit)
        {
            return note;
        }
    }
    return TunerNote::NoNote();
}

int Tuner::GetDeviation(const TunerNote& note, double frequency) const
{
    // Two finite positive doubles lie less than 2100 octaves apart, so this
    // only guards the conversion against a future change of the arithmetic.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::clamp(GetDeviationCents(note, frequency), -kLimit, kLimit));
}

double Tuner::GetDeviationCents(const TunerNote& note, double frequency) const
{
    if (!IsUsableFrequency(note.Frequency) || !IsUsableFrequency(frequency))
    {
        return 0.0;
    }
    // The 1200th power comes first, then the logarithm. That order decides
    // how values next to a whole cent truncate, so it is kept. The power
    // leaves the normal range only some ten octaves from the target, which no
    // lookup produces; there the same interval is taken as 1200 * log2 of the
    // ratio, or, when even the ratio over- or underflows, as the difference
    // of the two logarithms, which cannot overflow for finite input.
    const double ratio = frequency / note.Frequency;
    const double power = std::pow(ratio, 1200.0);
    double cents = 0.0;
    if (std::isnormal(power))
    {
        cents = std::log(power) / std::log(2.0);
    }
    else if (std::isnormal(ratio))
    {
        cents = 1200.0 * std::log2(ratio);
    }
    else
    {
        cents = 1200.0 * (std::log2(frequency) - std::log2(note.Frequency));
    }
    return cents;
}

int Tuner::GetKeyNoteIndex(const std::string& keyNote)
{
    constexpr int kIndexOfA = 9; // position of A in the chromatic order from C
    for (std::size_t i = 0; i < TuningNames::kNoteNames.size(); ++i)
    {
        if (keyNote == TuningNames::kNoteNames[i])
        {
            return (kIndexOfA - static_cast<int>(i) + 12) % 12;
        }
    }
    return 0;
}

void Tuner::ShiftTargetsByStep(const std::vector<double>& centOffsets)
{
    for (TunerNote& note : m_notes)
    {
        const auto step = static_cast<std::size_t>(note.HarmonicStep);
        if (step < centOffsets.size())
        {
            ShiftByCents(note.Frequency, centOffsets[step]);
        }
    }
}
