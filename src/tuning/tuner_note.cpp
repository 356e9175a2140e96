#include "tuning/tuner_note.h"

#include "tuning/cents.h"
#include "tuning/tuning_names.h"

#include <cstddef>

namespace
{
constexpr double kHalfWindowCents = 50.0;
constexpr double kSemitoneCents = 100.0;

// Position of a pitch-class name in the chromatic order from C, or -1.
int PitchClassIndex(const std::string& name)
{
    for (std::size_t i = 0; i < TuningNames::kNoteNames.size(); ++i)
    {
        if (name == TuningNames::kNoteNames[i])
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Keeps a caller-supplied step inside 0..11 so that stepping stays in range
// whatever the note was constructed with.
int WrapStep(int step)
{
    const int wrapped = step % 12;
    return wrapped < 0 ? wrapped + 12 : wrapped;
}
} // namespace

TunerNote::TunerNote(double frequency, const std::string& name, int octave, int harmonicStep)
    : Frequency(frequency), LowerLimit(frequency), UpperLimit(frequency), Name(name),
      Octave(octave), HarmonicStep(harmonicStep)
{
    ShiftByCents(LowerLimit, -kHalfWindowCents);
    ShiftByCents(UpperLimit, kHalfWindowCents);
}

TunerNote TunerNote::NoNote()
{
    return TunerNote(0.0, kNoNoteName, 0, 0);
}

TunerNote TunerNote::GetNeighbour(int direction) const
{
    if (direction != kUp && direction != kDown)
    {
        return *this;
    }
    const int pitchClass = PitchClassIndex(Name);
    if (pitchClass < 0)
    {
        return NoNote();
    }

    constexpr int kLastPitchClass = 11; // B, the end of an octave
    int newPitchClass = 0;
    int newOctave = Octave;
    int newStep = WrapStep(HarmonicStep);
    double newFrequency = Frequency;
    if (direction == kUp)
    {
        newPitchClass = (pitchClass + 1) % 12;
        if (pitchClass == kLastPitchClass)
        {
            ++newOctave;
        }
        newStep = (newStep + 1) % 12;
        ShiftByCents(newFrequency, kSemitoneCents);
    }
    else
    {
        newPitchClass = (pitchClass + 11) % 12;
        if (pitchClass == 0)
        {
            --newOctave;
        }
        newStep = (newStep + 11) % 12;
        ShiftByCents(newFrequency, -kSemitoneCents);
    }
    return TunerNote(newFrequency, TuningNames::kNoteNames[newPitchClass], newOctave, newStep);
}

bool operator<(const TunerNote& lhs, const TunerNote& rhs)
{
    return lhs.Frequency < rhs.Frequency;
}
