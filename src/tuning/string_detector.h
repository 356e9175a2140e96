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
// more than a semitone away. The one exception is again the estimator's
// octave: a reading within a semitone of an octave above or below the locked
// string, where that octave is no string itself, is moved back to it. The
// player has said which string sounds, so an exact octave of it is the
// estimator's mistake (the low strings' fundamental is often weaker than
// their second harmonic), not another note; where the octave is a string (a
// 12-string's octave course) the other string may well be what is heard, and
// the reading stays far.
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

    // -1 unlocks; an index outside the targets unlocks too. Changing the lock
    // forgets the string of the last reading.
    void Lock(int index);
    int Locked() const { return m_locked; }
    // Forgets the string of the last reading (a new note starts afresh).
    void Reset() { m_last = -1; }

    const std::vector<double>& Targets() const { return m_targets; }

private:
    // A usable target's pitch in cents above 1 Hz, and the first string
    // (list index) with that target.
    struct Place
    {
        double pitchCents;
        int index;
    };

    StringMatch MatchLocked(double frequencyHz, double pitchCents) const;
    // The position in m_places of the string nearest a pitch (the lower one
    // exactly halfway); -1 without strings.
    int NearestPlace(double pitchCents) const;
    // As NearestPlace, but -1 when that string is more than a semitone away.
    int PlaceWithinSemitone(double pitchCents) const;
    // The nearest place, or the last reading's string while the pitch is no
    // more than the hysteresis beyond the boundary between the two.
    int KeepLastNearBoundary(int nearest, double pitchCents) const;
    // Cents from string `index`'s target to a frequency.
    double CentsFromTarget(int index, double frequencyHz) const;

    std::vector<double> m_targets;
    double m_hysteresisCents;
    // Usable targets in ascending order, one per distinct target.
    std::vector<Place> m_places;
    int m_locked = -1;
    // The list index of the last reading's string; -1 for none.
    int m_last = -1;
};
