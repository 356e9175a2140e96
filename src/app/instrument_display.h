#pragma once

#include "audio/measurement_run.h"
#include "core/settings_values.h"
#include "widgets/string_row.h"

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class Tuner;

// How the window shows what the instrument settings make of a reading: the
// note as the panel draws it, the string row's labels and state, the status
// bar's word on a transposition, and the pitch the reference tone plays.
// Made for one set of settings: the window makes a new one when they change.
class InstrumentDisplay
{
public:
    explicit InstrumentDisplay(const SettingsValues& settings);
    ~InstrumentDisplay();
    InstrumentDisplay(const InstrumentDisplay&) = delete;
    InstrumentDisplay& operator=(const InstrumentDisplay&) = delete;

    // The note for the panel. With the note names left to the language, the
    // tuner's English names are shown in the language as they always were;
    // a chosen style is shown as written.
    wxString NoteText(const std::string& noteText) const;

    // The string row's labels (written pitch, capo, style); empty for the
    // chromatic tuner.
    const std::vector<wxString>& StringLabels() const { return m_labels; }

    // The string row's state for a reading; `locked` is the window's lock.
    // In tune is judged on the reading's frequency against the string's
    // target, not on the whole cents shown.
    StringRowReading RowReading(const Reading& reading, int locked) const;

    // What the status bar says of a transposition or a capo, so that written
    // notes are never taken for concert pitch; empty for neither.
    wxString TranspositionText() const;

    // The frequency the reference tone plays, in the tuning system: string
    // `stringIndex` of the instrument, or, in the chromatic tuner (or
    // without a string), the note nearest `lastHz` (A4 without one).
    double ReferenceFrequency(int stringIndex, double lastHz) const;

private:
    SettingsValues m_settings;
    InstrumentSetup m_setup;
    std::unique_ptr<Tuner> m_tuner;
    std::vector<double> m_targets;
    std::vector<wxString> m_labels;
};
