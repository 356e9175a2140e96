#pragma once

#include "app/view_choice.h"
#include "measure/reading.h"

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <vector>

class HistoryView;
class InstrumentDisplay;
struct InstrumentSetup;
class StringRow;
class StrobeView;
class StrumView;
class wxBoxSizer;
class wxLEDPanel;
class wxLedBarGraph;
class wxReadout;
class wxSizer;
class wxStaticBoxSizer;
class wxWindow;

// The tuner box of the main window and every view in it: the deviation bar,
// the note and deviation panels with the frequency under the note (the LED
// panels), the string row, the strobe, the history and the strum. It hands each reading
// to the views shown and answers the window's layout questions; which views
// show is the window's choice.
class TunerDisplay
{
public:
    // Builds the box in `parent` (the window); the window's sizer takes
    // Box().
    explicit TunerDisplay(wxWindow* parent);
    ~TunerDisplay();
    TunerDisplay(const TunerDisplay&) = delete;
    TunerDisplay& operator=(const TunerDisplay&) = delete;

    wxStaticBoxSizer* Box() const { return m_box; }
    StringRow& Row() const { return *m_stringRow; }
    // Captions and readouts whose text colour the window sets with its own.
    std::vector<wxWindow*> Captions() const;

    // One reading for every view; `instrument` names the note and the
    // string row's state, `locked` is the string the player locked.
    void Show(const Reading& reading, const InstrumentDisplay& instrument, int locked);
    // Nothing is measured: "---" everywhere, the strobe and history frozen.
    void ShowIdle(int locked);

    // Shows the chosen views (at least one); the window lays out again.
    void SetViews(const ViewChoice& views);
    const ViewChoice& Views() const { return m_views; }
    // The strum view shows: chosen, and an instrument's strings to show.
    bool StrumShown() const;
    // Whether any view beyond the panels shows.
    bool ExtraViewShown() const;
    // The strum view's strings (the instrument's, as the string row names
    // them) and its in-tune tolerance. It can show 1 to
    // StrumReading::kMaxStrings strings: with none (the chromatic tuner) or
    // more it is not shown whatever the choice; SetViews again to apply.
    void SetStrumStrings(const std::vector<wxString>& names, double inTuneCents);
    static bool CanShowStrum(std::size_t strings);
    // Writes the history as a picture; false when it could not be written.
    bool SaveHistory(const wxString& path) const;
    // The history names notes as the instrument settings do.
    void SetNoteNames(const InstrumentSetup& setup);

    // Layout, at LED size `led`: the panel pair's size, side by side
    // (wxHORIZONTAL) or stacked (none while the panels are hidden), the
    // string row's (none while hidden), and the least size of the strobe and
    // the history with their borders (none while hidden).
    wxSize PairSize(int orientation, int led) const;
    wxSize RowSize(int led) const;
    wxSize ExtraViewsSize() const;
    // The height the deviation bar's row and the panel pair take at the
    // base LED size, with their borders.
    wxSize PanelsSize(int led) const;
    // Sets the LEDs' size and the pair's orientation.
    void SetLedSize(int led, int orientation);
    // The panels' size in LEDs.
    wxSize FieldSize() const;

private:
    void SetUpDisplays();
    void ShowHeld(bool held);
    void OnHistoryTimer();
    void ShowStrum(const StrumReading& strum);

    wxStaticBoxSizer* m_box = nullptr;
    wxSizer* m_barRow = nullptr;
    wxLedBarGraph* m_deviationBar = nullptr;
    wxBoxSizer* m_panelPair = nullptr;
    wxWindow* m_noteCaption = nullptr;
    wxWindow* m_deviationCaption = nullptr;
    wxLEDPanel* m_notePanel = nullptr;
    wxLEDPanel* m_deviationPanel = nullptr;
    wxReadout* m_frequencyText = nullptr;
    // The instrument's strings under the panels; hidden for the chromatic
    // tuner.
    StringRow* m_stringRow = nullptr;
    StrobeView* m_strobe = nullptr;
    HistoryView* m_history = nullptr;
    StrumView* m_strum = nullptr;
    std::vector<wxString> m_strumNames;
    // Scrolls the history while readings come; stopped, it stands still.
    wxTimer m_historyTimer;
    ViewChoice m_views;
    // The panels show a held note in their dimmed colour.
    bool m_showingHeld = false;
};
