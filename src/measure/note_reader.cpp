#include "measure/note_reader.h"

#include "tuning/instruments.h"
#include "tuning/tuner.h"
#include "tuning/tuning_names.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The note number of a table note (12 * octave + pitch class).
int NoteNumberOf(const TunerNote& note)
{
    const auto& names = TuningNames::kNoteNames;
    const auto found = std::find(names.begin(), names.end(), note.Name);
    return note.Octave * 12 + static_cast<int>(found - names.begin());
}

// Whole cents, truncated toward zero like the chromatic deviation.
int WholeCents(double cents)
{
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::clamp(cents, -kLimit, kLimit));
}

std::vector<double> TargetsOf(const Tuner& tuner, const InstrumentSetup& setup)
{
    return StringTargets(tuner, setup.strings, setup.capo);
}
} // namespace

NoteReader::NoteReader(const Tuner& tuner, InstrumentSetup setup)
    : m_tuner(tuner), m_setup(std::move(setup)), m_detector(TargetsOf(m_tuner, m_setup))
{
    for (const int note : m_setup.strings)
    {
        m_labels.push_back(NoteText(note + m_setup.capo + m_setup.transposition, m_setup.style));
    }
}

void NoteReader::LockString(int index)
{
    m_detector.Lock(index);
}

void NoteReader::ReadChromatic(FrameResult& result) const
{
    const TunerNote note = m_tuner.FindNote(result.frequency);
    if (note.IsNoNote())
    {
        return;
    }
    result.deviationCents = m_tuner.GetDeviation(note, result.frequency);
    result.cents = 1200.0 * std::log2(result.frequency / note.Frequency);
    result.targetHz = note.Frequency;
    if (m_tuner.NamesDegrees())
    {
        // A scale's degree and the octave it lies in ("5 4"), apart so that
        // a numbered degree does not run into the octave. Transpositions
        // and name styles are for the twelve pitch classes.
        result.noteText = note.Name + " " + std::to_string(note.Octave);
        return;
    }
    result.noteText = NoteText(NoteNumberOf(note) + m_setup.transposition, m_setup.style);
}

void NoteReader::Read(FrameResult& result)
{
    result.string = StringReading();
    if (!(result.frequency > 0.0) || !std::isfinite(result.frequency))
    {
        // Silence between two notes: the next note chooses its string
        // without the last one's hysteresis (a lock stays).
        m_detector.Reset();
        return;
    }
    if (m_labels.empty())
    {
        ReadChromatic(result);
        return;
    }
    const StringMatch match = m_detector.Match(result.frequency);
    if (match.index < 0)
    {
        // Not near any string: the chromatic note says what sounds instead
        // of a string it is not.
        ReadChromatic(result);
        result.string.noString = true;
        return;
    }
    result.noteText = m_labels[static_cast<std::size_t>(match.index)];
    result.deviationCents = WholeCents(match.cents);
    result.cents = match.cents;
    // After an octave rescue the cents are against the target moved by that
    // octave, which is where this pitch is heading.
    result.targetHz = result.frequency * std::exp2(-match.cents / 1200.0);
    result.string.index = match.index;
    result.string.far = match.far;
}
