#include "app/instrument_display.h"

#include "app/panel_note.h"
#include "core/tuning_choice.h"
#include "measure/note_reader.h"
#include "tuning/instruments.h"
#include "tuning/tuner.h"

#include <wx/intl.h>

#include <cmath>

InstrumentDisplay::InstrumentDisplay(const SettingsValues& settings)
    : m_settings(settings), m_setup(InstrumentOf(settings)), m_tuner(MakeTuner(settings))
{
    m_targets = StringTargets(*m_tuner, m_setup.strings, m_setup.capo);
    // The same names the measurement gives the strings' notes.
    const NoteReader reader(*m_tuner, m_setup);
    for (const std::string& label : reader.StringLabels())
    {
        m_labels.push_back(NoteText(label));
    }
}

InstrumentDisplay::~InstrumentDisplay() = default;

wxString InstrumentDisplay::NoteText(const std::string& noteText) const
{
    return m_settings.NoteNames.empty() ? PanelNoteText(noteText) : wxString::FromUTF8(noteText);
}

StringRowReading InstrumentDisplay::RowReading(const Reading& reading, int locked) const
{
    StringRowReading row;
    const int index = reading.string.index;
    row.sounding = reading.string.far ? -1 : index;
    row.locked = locked;
    row.cents = reading.deviationCents;
    if (index >= 0 && static_cast<std::size_t>(index) < m_targets.size() &&
        reading.frequencyHz > 0.0)
    {
        double cents =
            1200.0 * std::log2(reading.frequencyHz / m_targets[static_cast<std::size_t>(index)]);
        if (!reading.string.far)
        {
            // A reading moved back from the wrong octave.
            cents -= 1200.0 * std::round(cents / 1200.0);
        }
        row.cents = cents;
    }
    row.far = reading.string.far;
    row.noString = reading.string.noString;
    row.held = reading.held;
    row.inTuneCents = m_settings.InTuneCents;
    if (row.far)
    {
        // TRANSLATORS: %s is the locked string's note; what sounds is more
        // than a semitone away from it.
        row.farText = wxString::Format(_("Far from %s"), NoteText(reading.noteText));
    }
    return row;
}

wxString InstrumentDisplay::TranspositionText() const
{
    wxString text;
    if (m_setup.transposition != 0)
    {
        // TRANSLATORS: %+d is the semitones from concert to written pitch.
        text = wxString::Format(_("Written notes (%+d semitones)"), m_setup.transposition);
    }
    if (m_setup.capo != 0 && !m_setup.strings.empty())
    {
        const wxString capo = wxString::Format(_("Capo on fret %d"), m_setup.capo);
        text += text.empty() ? capo : ", " + capo;
    }
    return text;
}

double InstrumentDisplay::ReferenceFrequency(int stringIndex, double lastHz) const
{
    if (stringIndex >= 0 && static_cast<std::size_t>(stringIndex) < m_targets.size())
    {
        return m_targets[static_cast<std::size_t>(stringIndex)];
    }
    const TunerNote note =
        m_tuner->FindNote(lastHz > 0.0 ? lastHz : m_settings.TuningBasisFrequency);
    return note.IsNoNote() ? m_settings.TuningBasisFrequency : note.Frequency;
}
