#pragma once

#include "measure/frame_analysis.h"
#include "measure/reading_smoother.h"
#include "measure/strobe_meter.h"
#include "measure/strum_tracker.h"

#include <string>

// One reading of the tuner, as the measuring thread hands it to the window
// and as every view takes it: the LED panels, the bars, the string row, the
// strobe and the history all draw from this one value.
struct Reading
{
    // Note name and octave as the tuner names it ("A4"), "---" without one.
    std::string noteText = "---";
    // Whole cents, truncated toward zero: what the deviation panel shows.
    int deviationCents = 0;
    // The deviation unrounded; 0 without a note.
    double cents = 0.0;
    // The fundamental measured, and the pitch it is tuned to; 0 without a
    // note.
    double frequencyHz = 0.0;
    double targetHz = 0.0;
    double levelDb = -100.0;
    // The last note, held after the sound stopped (shown dimmed).
    bool held = false;
    StringReading string;
    StrobeBands strobe;
    // Every string of the instrument, while the strum view asks for them.
    StrumReading strum;
    // When it was measured: seconds on the steady clock (the window's
    // clock too), so a view can place it in time and move between
    // readings. 0 for a reading that was never measured (idle).
    double timeSeconds = 0.0;

    bool HasNote() const { return frequencyHz > 0.0 && noteText != "---"; }
};

// The reading of a steadied result.
inline Reading ReadingOf(const ShownReading& shown)
{
    Reading reading;
    reading.noteText = shown.noteText;
    reading.deviationCents = shown.deviationCents;
    reading.cents = shown.cents;
    reading.frequencyHz = shown.frequencyHz;
    reading.targetHz = shown.targetHz;
    reading.held = shown.held;
    reading.string = shown.string;
    return reading;
}
