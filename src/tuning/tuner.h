#pragma once

#include "tuning/tuner_note.h"

#include <string>
#include <utility>
#include <vector>

// A tuning system: maps a measured frequency to the note whose capture window
// holds it and reports how far the frequency lies from that note's target.
//
// The table spans C0 to B7 and is built from the reference pitch (the
// frequency of A4, the tuning basis) by CreateNoteTable, which the owner calls
// once after construction. Construction cannot build it because the build
// calls the virtual ApplyTuning. Derived classes only move the targets; the
// capture windows stay equal-tempered.
//
// Nothing here throws or reports errors: unusable input simply finds no note.
class Tuner
{
public:
    Tuner(double referenceFrequency, const std::string& keyNote);
    virtual ~Tuner() = default;

    // Owned through a pointer to the base; copying would slice.
    Tuner(const Tuner&) = delete;
    Tuner& operator=(const Tuner&) = delete;

    // Builds the 96-note table and applies the tuning. Calling it again
    // rebuilds the same table.
    void CreateNoteTable();

    // The note whose window (LowerLimit, UpperLimit] holds the frequency, or
    // TunerNote::NoNote() when there is none, including for NaN, infinite,
    // zero or negative input and before CreateNoteTable. A rounding gap
    // between two adjacent windows belongs to the upper one.
    TunerNote FindNote(double frequency) const;

    // Cents from the note's target to the frequency, truncated toward zero;
    // positive means sharp. 0 when the note or the frequency has no usable
    // (finite, positive) frequency, as for the no-note result.
    int GetDeviation(const TunerNote& note, double frequency) const;
    // The same interval before the truncation, for a display in tenths.
    double GetDeviationCents(const TunerNote& note, double frequency) const;

    // True when the notes are a scale's degrees rather than the twelve
    // pitch classes: their names are the degrees' and transpositions and
    // note-name styles do not apply to them.
    virtual bool NamesDegrees() const { return false; }

    // Semitones from the key note up to A; 0 for any text that is not one of
    // the twelve exact, case-sensitive pitch-class names.
    static int GetKeyNoteIndex(const std::string& keyNote);

    // The table in ascending order of Frequency; empty before CreateNoteTable.
    const std::vector<TunerNote>& GetNotes() const { return m_notes; }

    double GetReferenceFrequency() const { return m_referenceFrequency; }
    const std::string& GetKeyNote() const { return m_keyNote; }

protected:
    // Moves each note's target by the offset for its scale step (indexed by
    // HarmonicStep), leaving names and windows alone. For tunings that are a
    // fixed offset per step away from equal temperament.
    void ShiftTargetsByStep(const std::vector<double>& centOffsets);

    // Replaces the built table with one of the tuning's own (names, targets
    // and windows), for tunings that are not twelve steps moved from equal
    // temperament. The notes must be in ascending order of their windows.
    void ReplaceNotes(std::vector<TunerNote> notes) { m_notes = std::move(notes); }

private:
    // Moves the targets of the freshly built equal-tempered table for this
    // tuning system. Only CreateNoteTable calls it.
    virtual void ApplyTuning() = 0;

    double m_referenceFrequency;
    std::string m_keyNote;
    std::vector<TunerNote> m_notes;
};
