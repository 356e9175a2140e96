#pragma once

#include "measure/frame_analysis.h"
#include "tuning/instrument_setup.h"
#include "tuning/string_detector.h"

#include <string>
#include <vector>

class Tuner;

// Turns a frame's fundamental into the note the player reads: the nearest
// note of the tuning system (chromatic) or the string it belongs to
// (instrument), written the way the player names notes and transposed to the
// written pitch of a transposing instrument. The deviation is the concert
// pitch's, against the note's or the string's target in the tuning system.
//
// Keeps the string detector's state (hysteresis, lock) from frame to frame,
// so one reader serves one stream of frames. The tuner must outlive it.
class NoteReader
{
public:
    NoteReader(const Tuner& tuner, InstrumentSetup setup);

    // Fills the note text, the deviation and the string of `result` from its
    // frequency; a result without a usable frequency, or one no note of the
    // tuner holds, keeps its text and deviation ("---", 0), and the next note
    // is assigned afresh.
    void Read(FrameResult& result);

    // Every reading goes to string `index` (list order) from now on; -1 lets
    // the readings choose.
    void LockString(int index);
    int LockedString() const { return m_detector.Locked(); }

    // The strings' names as shown (written pitch, with the capo), in list
    // order; empty for the chromatic tuner.
    const std::vector<std::string>& StringLabels() const { return m_labels; }

private:
    void ReadChromatic(FrameResult& result) const;

    const Tuner& m_tuner;
    InstrumentSetup m_setup;
    StringDetector m_detector;
    std::vector<std::string> m_labels;
};
