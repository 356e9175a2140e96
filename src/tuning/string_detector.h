#pragma once

#include <vector>

// Which string of an instrument a reading belongs to.
struct StringMatch
{
    // Index into the targets (list order); -1 when no string was chosen.
    int index = -1;
    // Cents from that string's target to the frequency (after an octave
    // rescue: from the target to the frequency moved by that octave); 0
    // without a string.
    double cents = 0.0;
    // The locked string is more than a semitone away from the reading: the
    // cents are real but the string is not what sounds.
    bool far = false;
    // No string lies within a semitone of the reading (unlocked only);
    // index is -1.
    bool noString = false;
    // The reading was an octave off a string and was moved back to it.
    bool octaveRescued = false;
};

// Assigns readings to strings. Unlocked, a reading goes to the string whose
// target is nearest in cents; the boundary between two neighbouring strings
// lies halfway between them, and the string that had the last reading keeps
// it until the reading is more than the hysteresis beyond that boundary, so a
// note between two strings does not flicker. A reading more than a semitone
// from every string matches none, unless it is an octave (up or down) from a
// string where that octave itself is no string, and only one string is so
// near: then the estimator most likely read the wrong octave, and the reading
// is moved back to that string.
//
// Locked, every reading goes to the locked string, with `far` when it is
// more than a semitone away.
//
// Strings with equal targets (a 12-string's unison pairs) match the first of
// them. Deterministic, and no allocation per reading.
class StringDetector
{
public:
    static constexpr double kDefaultHysteresisCents = 10.0;

    explicit StringDetector(std::vector<double> targetsHz,
                            double hysteresisCents = kDefaultHysteresisCents);

    // A reading in Hz; not finite or not positive matches nothing and does
    // not change the remembered string.
    StringMatch Match(double frequencyHz);

    // -1 unlocks; an index outside the targets unlocks too.
    void Lock(int index);
    int Locked() const { return m_locked; }
    // Forgets the string of the last reading (a new note starts afresh).
    void Reset() { m_last = -1; }

    const std::vector<double>& Targets() const { return m_targets; }

private:
    std::vector<double> m_targets;
    double m_hysteresisCents;
    int m_locked = -1;
    int m_last = -1;
};
