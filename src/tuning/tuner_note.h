#pragma once

#include <string>

// One note of a tuner's table, and the result of a lookup.
//
// Frequency is the target of the note in the tuner's tuning system. The
// capture window (LowerLimit, UpperLimit] is fixed at +-50 cents around the
// frequency the note was constructed with, which is the equal-tempered pitch:
// tunings move Frequency alone, so every tuning system reports the same note
// names for a given input and only the deviation differs.
//
// The note named "bad" (see NoNote) stands for "no note here".
class TunerNote
{
public:
    // Directions understood by GetNeighbour.
    static constexpr int kUp = 0;
    static constexpr int kDown = 1;

    static constexpr const char* kNoNoteName = "bad";

    TunerNote(double frequency, const std::string& name, int octave, int harmonicStep);

    // The result of a lookup that found no note; all three frequencies are 0.
    static TunerNote NoNote();

    bool IsNoNote() const { return Name == kNoNoteName; }

    // The note one equal-tempered semitone up (kUp) or down (kDown), with its
    // own window. The neighbour of a note whose name is none of the twelve
    // pitch-class names is the no-note result; an unknown direction gives an
    // unchanged copy.
    TunerNote GetNeighbour(int direction) const;

    double Frequency;
    double LowerLimit;
    double UpperLimit;
    std::string Name;
    int Octave;
    int HarmonicStep;
};

// Orders notes by target frequency; notes with equal frequencies are
// equivalent, which lets a stable sort keep their construction order.
bool operator<(const TunerNote& lhs, const TunerNote& rhs);
