#pragma once

#include <wx/dialog.h>

#include <optional>
#include <string>
#include <vector>

class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Modal dialog for the instrument being tuned: the instrument (or the
// chromatic tuner, or the player's own strings), a transposing instrument's
// key, a capo, how notes are named, the in-tune tolerance and the reference
// tone's sound, volume and output device. Like the other settings dialogs it
// edits the settings record in place: Ok stores the fields (unless the
// custom strings cannot be read: then it says why and stays open), "Default
// Settings" writes the defaults at once, Escape and the close box leave the
// record as it is.
class InstrumentSettings : public wxDialog
{
public:
    // `outputDevices`: the output devices to offer besides the system
    // default; none when they could not be listed (the stored one is kept).
    InstrumentSettings(wxWindow* parent,
                       const std::optional<std::vector<std::string>>& outputDevices);

    // Shows the record's values in every control, replacing unsaved edits.
    void UpdateControls();

private:
    void OnButtonOkClick(wxCommandEvent& event);
    void OnButtonDefaultSettingsClick(wxCommandEvent& event);
    // The custom strings and the capo are only offered where they apply,
    // and the strings are checked as they are typed.
    void ShowStringsProblem();
    // The custom strings' problem, or an empty text; shown under the field.
    wxString CheckCustomStrings();

    std::vector<std::string> m_instrumentValues;
    std::vector<std::string> m_transpositionValues;
    std::vector<std::string> m_noteNameValues;
    std::vector<std::string> m_soundValues;
    std::vector<std::string> m_deviceValues;

    wxChoice* m_comboInstrument = nullptr;
    wxTextCtrl* m_textStrings = nullptr;
    wxStaticText* m_stringsNote = nullptr;
    wxChoice* m_comboTransposition = nullptr;
    wxChoice* m_comboCapo = nullptr;
    wxChoice* m_comboNoteNames = nullptr;
    wxTextCtrl* m_textInTune = nullptr;
    wxChoice* m_comboSound = nullptr;
    wxChoice* m_comboVolume = nullptr;
    wxChoice* m_comboDevice = nullptr;
};
