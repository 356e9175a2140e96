#pragma once

#include "measure/frame_analysis.h"

#include <deque>
#include <string>

// What the tuner shows for one reading after steadying.
struct ShownReading
{
    std::string noteText = "---";
    int deviationCents = 0;
    // The deviation unrounded: the median of the same readings' exact cents.
    double cents = 0.0;
    // The fundamental behind it in Hz (the median over the same readings as
    // the deviation); 0 without a note.
    double frequencyHz = 0.0;
    // The shown note's (or string's) target pitch in the octave that
    // sounds, from its latest reading; 0 without a note.
    double targetHz = 0.0;
    // The last note is being held after the input fell silent (shown
    // dimmed).
    bool held = false;
    // The string of the shown note's latest reading.
    StringReading string;
};

// Turns the stream of frame results into what the display shows. Both parts
// are off by default, and then every reading is shown as it is.
//
// Smoothing (readings >= 2): a new note (or the end of one, "---") is shown
// once two readings in a row agree on it, so a single stray reading never
// shows; the deviation shown is the median of the last `readings` readings
// of the shown note.
//
// Hold (holdSeconds > 0): when the readings say "no note", the last note and
// its deviation stay for that long, marked as held, before "---" shows.
//
// The live measurement and the file analyser use it alike.
class ReadingSmoother
{
public:
    ReadingSmoother(int readings, double holdSeconds);

    // The reading of the frame at `timeSeconds` (non-decreasing).
    ShownReading Next(const FrameResult& reading, double timeSeconds);

    // The deviations so far were measured from another reference (the
    // tuner changed): the median starts afresh with the next reading, while
    // the shown note and the hold stay, so the display neither blanks nor
    // lags behind the change.
    void ForgetDeviations();

private:
    int MedianCents() const;
    double MedianFrequency() const;
    double MedianExactCents() const;

    int m_readings;
    double m_holdSeconds;
    std::string m_shownNote = "---";
    std::string m_pendingNote;
    StringReading m_shownString;
    std::deque<int> m_cents;
    std::deque<double> m_frequencies;
    std::deque<double> m_exactCents;
    double m_shownTarget = 0.0;
    ShownReading m_lastNote;
    double m_lastNoteTime = 0.0;
    bool m_haveLastNote = false;
};
