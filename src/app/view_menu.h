#pragma once

#include "app/view_choice.h"

#include <wx/defs.h>

#include <array>
#include <functional>

class wxEvtHandler;
class wxMenu;
class wxMenuItem;

// The View menu: which views show (the LED panels, the strobe, the
// history, the strum), the history's span and scale, and saving the history as a
// picture. It turns a pick into the view choice it makes and leaves showing
// it to the window.
class ViewMenu
{
public:
    using ChoiceHandler = std::function<void(const ViewChoice&)>;

    // Builds the menu; picks reach `window` as menu events, which the menu
    // handles itself and passes on as a choice, or, for saving, as `save`.
    ViewMenu(wxEvtHandler& window, ChoiceHandler choose, std::function<void()> save);

    // The menu, for the menu bar (which owns it from then on).
    wxMenu* Menu() const { return m_menu; }
    // The items checked as `shown` says.
    void Show(const ViewChoice& shown);
    // The strum view needs an instrument's strings: without them its item
    // is greyed (and keeps its check for when they are back).
    void EnableStrum(bool enable);

    // The spans the history can be set to, in seconds.
    static constexpr std::array<int, 5> kHistorySpans = {5, 10, 20, 30, 60};

private:
    wxMenu* m_menu;
    wxMenuItem* m_panels;
    wxMenuItem* m_strobe;
    wxMenuItem* m_history;
    wxMenuItem* m_strum;
    wxMenuItem* m_byFrequency;
    std::array<wxMenuItem*, kHistorySpans.size()> m_spans{};
    ViewChoice m_shown;
};
