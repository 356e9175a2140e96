#include "app/view_menu.h"

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/menu.h>

ViewMenu::ViewMenu(wxEvtHandler& window, ChoiceHandler choose, std::function<void()> save)
    : m_menu(new wxMenu())
{
    // Ctrl with a digit: the plain digits lock strings.
    m_panels = m_menu->AppendCheckItem(wxID_ANY, _("&LED Panels\tCtrl+1"),
                                       _("The note and deviation panels"));
    m_strobe = m_menu->AppendCheckItem(wxID_ANY, _("&Strobe\tCtrl+2"),
                                       _("Still when in tune, drifting when not"));
    m_history = m_menu->AppendCheckItem(wxID_ANY, _("&History\tCtrl+3"),
                                        _("The pitch over the last seconds"));
    m_strum = m_menu->AppendCheckItem(wxID_ANY, _("S&trum\tCtrl+4"),
                                      _("Every string of the instrument at once, from one strum"));
    m_menu->AppendSeparator();
    auto* spans = new wxMenu();
    for (std::size_t i = 0; i < kHistorySpans.size(); ++i)
    {
        // TRANSLATORS: a span of the pitch history; %d is a number of seconds.
        m_spans[i] =
            spans->AppendRadioItem(wxID_ANY, wxString::Format(_("%d s"), kHistorySpans[i]));
    }
    m_menu->AppendSubMenu(spans, _("History &Length"));
    m_byFrequency =
        m_menu->AppendCheckItem(wxID_ANY, _("History by &Frequency"),
                                _("The history on a frequency scale with note lines, for singers"));
    wxMenuItem* saveItem = m_menu->Append(wxID_ANY, _("Save History as &PNG..."));

    // Each pick changes one part of the choice shown now.
    const auto bind = [&](wxMenuItem* item, std::function<void(ViewChoice&, bool)> change)
    {
        window.Bind(
            wxEVT_MENU,
            [this, choose, change](wxCommandEvent& event)
            {
                ViewChoice views = m_shown;
                change(views, event.IsChecked());
                choose(views);
            },
            item->GetId());
    };
    bind(m_panels, [](ViewChoice& v, bool on) { v.panels = on; });
    bind(m_strobe, [](ViewChoice& v, bool on) { v.strobe = on; });
    bind(m_history, [](ViewChoice& v, bool on) { v.history = on; });
    bind(m_strum, [](ViewChoice& v, bool on) { v.strum = on; });
    bind(m_byFrequency, [](ViewChoice& v, bool on) { v.historyByFrequency = on; });
    for (std::size_t i = 0; i < kHistorySpans.size(); ++i)
    {
        const int seconds = kHistorySpans[i];
        bind(m_spans[i], [seconds](ViewChoice& v, bool) { v.historySeconds = seconds; });
    }
    window.Bind(
        wxEVT_MENU, [save](wxCommandEvent&) { save(); }, saveItem->GetId());
}

void ViewMenu::Show(const ViewChoice& shown)
{
    m_shown = shown;
    m_panels->Check(shown.panels);
    m_strobe->Check(shown.strobe);
    m_history->Check(shown.history);
    m_strum->Check(shown.strum);
    m_byFrequency->Check(shown.historyByFrequency);
    for (std::size_t i = 0; i < kHistorySpans.size(); ++i)
    {
        if (kHistorySpans[i] == shown.historySeconds)
        {
            m_spans[i]->Check(true);
        }
    }
}

void ViewMenu::EnableStrum(bool enable)
{
    m_strum->Enable(enable);
}
