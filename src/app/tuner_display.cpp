#include "app/tuner_display.h"

#include "app/instrument_display.h"
#include "core/app_settings.h"
#include "core/cents_text.h"
#include "core/shown_number.h"
#include "tuning/instrument_setup.h"
#include "widgets/history_view.h"
#include "widgets/led_bar_graph.h"
#include "widgets/led_panel.h"
#include "widgets/readout.h"
#include "widgets/string_row.h"
#include "widgets/strobe_view.h"
#include "widgets/strum_view.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
constexpr int kCentred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int kBorder = 5;
const char* const kIdleText = "---";
// About 30 scroll steps a second: smooth to the eye at a fraction of the
// strobe's rate, since the history moves a few pixels a second.
constexpr int kHistoryStepMilliseconds = 33;
// The least size of a saved history picture, so a small window still gives
// a readable one.
const wxSize kLeastSavedHistory(900, 450);

// The measured fundamental to a hundredth of a hertz (about 0.04 cents at
// A4), in the language's number format.
wxString FrequencyText(double hz)
{
    // TRANSLATORS: a frequency; %s is the number in the language's format.
    return wxString::Format(_("%s Hz"), ShownFixed(hz, 2));
}
} // namespace

TunerDisplay::TunerDisplay(wxWindow* parent)
{
    m_box = new wxStaticBoxSizer(wxVERTICAL, parent, _("Tuner"));
    wxWindow* box = m_box->GetStaticBox();
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    m_barRow = barRow;
    m_deviationBar =
        new wxLedBarGraph(box, wxNewId(), wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER);
    barRow->Add(m_deviationBar, 1, wxALL | kCentred, kBorder);
    m_box->Add(barRow, 0, wxALL | wxEXPAND, kBorder);

    // Each panel under its caption; the pair side by side, or one over the
    // other when the window's shape gives them larger LEDs that way.
    m_panelPair = new wxBoxSizer(wxHORIZONTAL);
    m_noteCaption = new wxStaticText(box, wxNewId(), _("Note"), wxDefaultPosition, wxDefaultSize, 0,
                                     "ID_STATICTEXT2");
    m_deviationCaption = new wxStaticText(box, wxNewId(), _("Deviation [Cent]"), wxDefaultPosition,
                                          wxDefaultSize, 0, "ID_STATICTEXT1");
    m_notePanel = new wxLEDPanel(box, wxNewId(), wxSize(4, 4), wxSize(35, 9), 0, wxDefaultPosition,
                                 wxNO_BORDER);
    m_deviationPanel = new wxLEDPanel(box, wxNewId(), wxSize(4, 4), wxSize(35, 9), 0,
                                      wxDefaultPosition, wxNO_BORDER);
    // The frequency under the note, as wide as any it can show, fixed, so a
    // new reading never moves the panels.
    m_frequencyText =
        new wxReadout(box, wxNewId(), kIdleText, FrequencyText(88888.88), "ID_FREQUENCY");
    struct Column
    {
        wxWindow* caption;
        wxWindow* panel;
        wxWindow* below;
    };
    for (const Column& c : {Column{m_noteCaption, m_notePanel, m_frequencyText},
                            Column{m_deviationCaption, m_deviationPanel, nullptr}})
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(c.caption, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
        column->Add(c.panel, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
        if (c.below != nullptr)
        {
            column->Add(c.below, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
        }
        // Top-aligned, so the two panels stand level side by side.
        m_panelPair->Add(column, 0, wxALIGN_TOP);
    }
    m_box->Add(m_panelPair, 0, wxALL | kCentred, kBorder);
    // Hidden until an instrument is chosen: the chromatic window is the one
    // the tuner always had.
    m_stringRow = new StringRow(box, wxNewId());
    m_stringRow->Hide();
    m_box->Add(m_stringRow, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    // The views beyond the panels take what room the window has to spare.
    m_strobe = new StrobeView(box, wxNewId());
    m_strobe->Hide();
    m_box->Add(m_strobe, 1, wxALL | wxEXPAND, kBorder);
    m_history = new HistoryView(box, wxNewId());
    m_history->Hide();
    m_box->Add(m_history, 1, wxALL | wxEXPAND, kBorder);
    m_strum = new StrumView(box, wxNewId());
    m_strum->Hide();
    m_box->Add(m_strum, 1, wxALL | wxEXPAND, kBorder);
    m_historyTimer.SetOwner(m_history);
    m_history->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnHistoryTimer(); });
    SetUpDisplays();
}

TunerDisplay::~TunerDisplay()
{
    m_historyTimer.Stop();
}

void TunerDisplay::OnHistoryTimer()
{
    if (!m_history->IsShownOnScreen())
    {
        m_historyTimer.Stop();
        return;
    }
    m_history->SetNow(StrobeView::Now());
}

std::vector<wxWindow*> TunerDisplay::Captions() const
{
    return {m_box->GetStaticBox(), m_noteCaption, m_deviationCaption, m_frequencyText};
}

void TunerDisplay::SetUpDisplays()
{
    for (wxLEDPanel* panel : {m_notePanel, m_deviationPanel})
    {
        panel->SetLedColourIndex(wxLEDPanel::Yellow);
        panel->SetInactiveLedsVisible(false);
        panel->SetDisplayText(kIdleText, kCentred);
    }
    m_deviationBar->SetBarMode(wxLEDBAR_CENTER_ZERO);
    m_deviationBar->SetMinValue(-50);
    m_deviationBar->SetMaxValue(50);
}

void TunerDisplay::ShowHeld(bool held)
{
    // A held note (the sound has stopped) is shown in grey, so it is never
    // mistaken for what is heard now.
    if (held == m_showingHeld)
    {
        return;
    }
    m_showingHeld = held;
    for (wxLEDPanel* panel : {m_notePanel, m_deviationPanel})
    {
        panel->SetLedColourIndex(held ? wxLEDPanel::Grey : wxLEDPanel::Yellow);
    }
}

void TunerDisplay::Show(const Reading& reading, const InstrumentDisplay& instrument, int locked)
{
    ShowHeld(reading.held);
    // Whole cents cut toward zero, as always, or tenths of the exact cents
    // with the bar between its cells.
    const int decimals = AppSettings::Instance().CentsDecimals;
    wxString deviation;
    deviation << reading.deviationCents;
    if (decimals > 0)
    {
        deviation = ShownCentsText(reading.cents, decimals);
    }
    m_notePanel->SetDisplayText(instrument.NoteText(reading.noteText), kCentred);
    m_stringRow->SetReading(instrument.RowReading(reading, locked));
    m_deviationPanel->SetDisplayText(deviation, kCentred);
    m_frequencyText->SetLabel(reading.frequencyHz > 0 ? FrequencyText(reading.frequencyHz)
                                                      : wxString(kIdleText));
    m_deviationBar->SetInterpolated(decimals > 0);
    m_deviationBar->SetValue(decimals > 0 ? ShownCents(reading.cents, decimals)
                                          : reading.deviationCents);
    if (m_views.strobe)
    {
        m_strobe->SetReading(reading);
    }
    // Kept while hidden too, so the history shows the last seconds as soon
    // as it is switched on.
    m_history->AddReading(reading);
    if (m_views.history && !m_historyTimer.IsRunning())
    {
        m_historyTimer.Start(kHistoryStepMilliseconds);
    }
    if (StrumShown())
    {
        ShowStrum(reading.strum);
    }
}

void TunerDisplay::ShowStrum(const StrumReading& strum)
{
    std::vector<StrumColumn> columns(m_strumNames.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        columns[i].name = m_strumNames[i];
        // A reading for other strings (the instrument just changed) shows
        // nothing until the next.
        if (strum.count == columns.size())
        {
            const StrumString& string = strum.strings[i];
            columns[i].sounding = string.sounding;
            columns[i].held = string.held;
            columns[i].cents = string.cents;
        }
    }
    m_strum->SetColumns(columns);
}

void TunerDisplay::ShowIdle(int locked)
{
    ShowHeld(false);
    m_deviationPanel->SetDisplayText(kIdleText, kCentred);
    m_notePanel->SetDisplayText(kIdleText, kCentred);
    m_frequencyText->SetLabel(kIdleText);
    m_deviationBar->SetValue(0);
    StringRowReading row;
    row.locked = locked;
    m_stringRow->SetReading(row);
    m_strobe->Freeze();
    ShowStrum(StrumReading());
    // The history stands where it was when measuring stopped.
    m_historyTimer.Stop();
}

void TunerDisplay::SetViews(const ViewChoice& views)
{
    m_views = views;
    if (!m_views.panels && !ExtraViewShown())
    {
        m_views.panels = true;
    }
    m_box->Show(m_barRow, m_views.panels, true);
    m_box->Show(m_panelPair, m_views.panels, true);
    m_strobe->Show(m_views.strobe);
    if (!m_views.strobe)
    {
        m_strobe->Freeze();
    }
    m_history->Show(m_views.history);
    m_history->SetSpanSeconds(m_views.historySeconds);
    m_history->SetScale(m_views.historyByFrequency ? HistoryScale::Frequency : HistoryScale::Cents);
    if (!m_views.history)
    {
        m_historyTimer.Stop();
    }
    m_strum->Show(StrumShown());
}

bool TunerDisplay::CanShowStrum(std::size_t strings)
{
    return strings > 0 && strings <= StrumReading::kMaxStrings;
}

bool TunerDisplay::StrumShown() const
{
    return m_views.strum && CanShowStrum(m_strumNames.size());
}

bool TunerDisplay::ExtraViewShown() const
{
    return m_views.strobe || m_views.history || StrumShown();
}

void TunerDisplay::SetStrumStrings(const std::vector<wxString>& names, double inTuneCents)
{
    if (names != m_strumNames)
    {
        m_strumNames = names;
        ShowStrum(StrumReading());
    }
    m_strum->SetInTuneCents(inTuneCents);
}

bool TunerDisplay::SaveHistory(const wxString& path) const
{
    const wxSize shown = m_history->GetClientSize();
    return m_history->SaveAsPng(
        path, wxSize(std::max(shown.GetWidth(), kLeastSavedHistory.GetWidth()),
                     std::max(shown.GetHeight(), kLeastSavedHistory.GetHeight())));
}

void TunerDisplay::SetNoteNames(const InstrumentSetup& setup)
{
    m_history->SetNoteNames(setup.style, setup.transposition);
}

wxSize TunerDisplay::PairSize(int orientation, int led) const
{
    // A caption over its panel, each with the border the sizer gives it.
    const wxSize field = m_notePanel->GetFieldSize();
    const auto column = [&](const wxWindow* caption, const wxWindow* below)
    {
        const wxSize text = caption->GetBestSize();
        const wxSize under =
            below != nullptr ? below->GetBestSize() + wxSize(0, 2 * kBorder) : wxSize(0, 0);
        return wxSize(std::max({text.GetWidth(), field.GetWidth() * led, under.GetWidth()}) +
                          2 * kBorder,
                      text.GetHeight() + field.GetHeight() * led + 4 * kBorder + under.GetHeight());
    };
    const wxSize note = column(m_noteCaption, m_frequencyText);
    const wxSize deviation = column(m_deviationCaption, nullptr);
    if (orientation == wxHORIZONTAL)
    {
        return wxSize(note.GetWidth() + deviation.GetWidth(),
                      std::max(note.GetHeight(), deviation.GetHeight()));
    }
    return wxSize(std::max(note.GetWidth(), deviation.GetWidth()),
                  note.GetHeight() + deviation.GetHeight());
}

wxSize TunerDisplay::PanelsSize(int led) const
{
    // The bar's row and the pair, each with the borders the box gives them.
    const wxSize bar = m_deviationBar->GetBestSize() + wxSize(4 * kBorder, 4 * kBorder);
    const wxSize pair = PairSize(wxHORIZONTAL, led) + wxSize(2 * kBorder, 2 * kBorder);
    return wxSize(std::max(bar.GetWidth(), pair.GetWidth()), bar.GetHeight() + pair.GetHeight());
}

wxSize TunerDisplay::RowSize(int led) const
{
    if (!m_stringRow->IsShown())
    {
        return wxSize(0, 0);
    }
    // The row's size follows its scale; asked at another one and put back.
    const int shown = m_stringRow->GetScale();
    m_stringRow->SetScale(led);
    const wxSize size = m_stringRow->GetBestSize() + wxSize(2 * kBorder, 2 * kBorder);
    m_stringRow->SetScale(shown);
    return size;
}

wxSize TunerDisplay::ExtraViewsSize() const
{
    wxSize size(0, 0);
    for (const wxWindow* view :
         {static_cast<const wxWindow*>(m_strobe), static_cast<const wxWindow*>(m_history),
          static_cast<const wxWindow*>(m_strum)})
    {
        if (view->IsShown())
        {
            const wxSize best = view->GetBestSize() + wxSize(2 * kBorder, 2 * kBorder);
            size.SetWidth(std::max(size.GetWidth(), best.GetWidth()));
            size.SetHeight(size.GetHeight() + best.GetHeight());
        }
    }
    return size;
}

void TunerDisplay::SetLedSize(int led, int orientation)
{
    m_panelPair->SetOrientation(orientation);
    m_notePanel->SetLedSize(wxSize(led, led));
    m_deviationPanel->SetLedSize(wxSize(led, led));
    m_stringRow->SetScale(led);
}

wxSize TunerDisplay::FieldSize() const
{
    return m_notePanel->GetFieldSize();
}
