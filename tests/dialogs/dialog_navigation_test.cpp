// The dialogs as a keyboard user meets them: Tab visits every control once,
// in the order the dialog shows them, and each label's Alt key puts the
// focus on the control it names (in each language the program ships). Real
// key presses on the display, under a window manager.
#include "core/app_settings.h"
#include "dialogs/about_dialog.h"
#include "dialogs/algorithm_settings.h"
#include "dialogs/audio_settings.h"
#include "dialogs/instrument_settings.h"
#include "dialogs/tuner_settings.h"
#include "support/window_driver.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using WindowDriver::Mnemonic;
using WindowDriver::RunLoop;

// The controls Tab can reach, in the dialog's creation order.
std::vector<wxWindow*> TabStops(const wxWindow& dialog)
{
    std::vector<wxWindow*> stops;
    for (wxWindow* child : dialog.GetChildren())
    {
        if (child->IsShown() && child->IsEnabled() && child->AcceptsFocusFromKeyboard())
        {
            stops.push_back(child);
        }
    }
    return stops;
}

// Where the toolkit's keyboard focus is. wxWidgets does not follow the focus
// into every control it builds from several widgets (a drop-down's focus is
// on an inner button it does not know), so the test asks GTK itself. The
// build has no GTK headers; the two functions are looked up in the GTK
// library the toolkit has already loaded.
class GtkFocus
{
public:
    GtkFocus()
        : m_getFocus(reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"))),
          m_isAncestor(reinterpret_cast<IsAncestor>(dlsym(RTLD_DEFAULT, "gtk_widget_is_ancestor")))
    {
    }

    bool Available() const { return m_getFocus && m_isAncestor; }

    // The dialog's own control that holds the focus, or null.
    wxWindow* Control(const wxWindow& dialog) const
    {
        void* focus = m_getFocus(dialog.GetHandle());
        if (!focus)
        {
            return nullptr;
        }
        for (wxWindow* child : dialog.GetChildren())
        {
            if (focus == child->GetHandle() || m_isAncestor(focus, child->GetHandle()))
            {
                return child;
            }
        }
        return nullptr;
    }

private:
    using GetFocus = void* (*)(void*);
    using IsAncestor = int (*)(void*, void*);
    GetFocus m_getFocus;
    IsAncestor m_isAncestor;
};

std::string Name(const wxWindow* window)
{
    return window ? window->GetName().utf8_string() : std::string("(nothing)");
}

struct DialogCase
{
    const char* name;
    std::function<std::unique_ptr<wxDialog>()> create;
};

const DialogCase kDialogs[] = {
    {"tuner", [] { return std::make_unique<TunerSettings>(nullptr); }},
    {"algorithm", [] { return std::make_unique<AlgorithmSettings>(nullptr); }},
    {"audio",
     [] { return std::make_unique<AudioSettings>(nullptr, std::vector<std::string>{"pulse"}); }},
    {"instrument", []
     { return std::make_unique<InstrumentSettings>(nullptr, std::vector<std::string>{"pulse"}); }},
    {"about", [] { return std::make_unique<AboutDialog>(nullptr); }},
};

// A button or check box carries its own Alt key; its key presses it.
bool IsPressed(const wxWindow& control)
{
    return dynamic_cast<const wxAnyButton*>(&control) || dynamic_cast<const wxCheckBox*>(&control);
}

bool IsLabel(const wxWindow& window)
{
    return dynamic_cast<const wxStaticText*>(&window) || dynamic_cast<const wxStaticBox*>(&window);
}

// An Alt key of a dialog: the window whose label shows it and the control
// it reaches (for a label, the window created after it).
struct AltKey
{
    wxChar letter;
    wxWindow* owner;
    wxWindow* target;
};

std::vector<AltKey> AltKeys(const wxWindow& dialog)
{
    std::vector<AltKey> keys;
    const wxWindowList& children = dialog.GetChildren();
    for (auto it = children.begin(); it != children.end(); ++it)
    {
        wxWindow* window = *it;
        const wxChar letter = Mnemonic(window->GetLabel());
        if (letter == 0)
        {
            continue;
        }
        const auto next = std::next(it);
        wxWindow* target = !IsLabel(*window) ? window : next == children.end() ? nullptr : *next;
        keys.push_back({letter, window, target});
    }
    return keys;
}

// What the user sees as a label naming a control: the control beside it on
// the same row, or inside it when the label is a box's title.
bool LooksLabelled(const wxWindow& label, const wxWindow& control)
{
    const wxRect l = label.GetRect();
    const wxRect c = control.GetRect();
    if (dynamic_cast<const wxStaticBox*>(&label))
    {
        return l.Contains(c);
    }
    return c.GetLeft() >= l.GetRight() && c.GetTop() <= l.GetBottom() &&
           l.GetTop() <= c.GetBottom();
}

class DialogKeyboardTest : public DialogTest::SettingsTest
{
protected:
    void SetUp() override
    {
        DialogTest::SettingsTest::SetUp();
        ASSERT_TRUE(m_focus.Available());
    }

    // Shows the dialog and waits until the window manager has made it the
    // active window, so that simulated keys go to it.
    static void Show(wxDialog& dialog)
    {
        ASSERT_TRUE(WindowDriver::ShowAndSettle(dialog));
        dialog.Raise();
        ASSERT_TRUE(RunLoop(10.0, [&] { return dialog.IsActive(); })) << "never became active";
    }

    // Presses a key and waits for the focus to leave `from`; the control it
    // went to (`from` again when it stayed inside it).
    wxWindow* PressAndFollow(wxDialog& dialog, int key, int modifiers, wxWindow* from) const
    {
        wxUIActionSimulator().Char(key, modifiers);
        RunLoop(10.0, [&] { return m_focus.Control(dialog) != from; });
        return m_focus.Control(dialog);
    }

    bool FocusOn(wxDialog& dialog, wxWindow& control) const
    {
        control.SetFocus();
        return RunLoop(10.0, [&] { return m_focus.Control(dialog) == &control; });
    }

    const GtkFocus m_focus;
};

// A drop-down that is two stops (its text and its arrow button) shows as a
// press that leaves the focus in the same control.
TEST_F(DialogKeyboardTest, TabAndShiftTabVisitEveryControlOnceInOrder)
{
    for (const DialogCase& c : kDialogs)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<wxDialog> dialog = c.create();
        ASSERT_NO_FATAL_FAILURE(Show(*dialog));
        const std::vector<wxWindow*> stops = TabStops(*dialog);
        ASSERT_GE(stops.size(), 2u);
        for (const int modifiers : {wxMOD_NONE, wxMOD_SHIFT})
        {
            SCOPED_TRACE(modifiers == wxMOD_NONE ? "Tab" : "Shift+Tab");
            ASSERT_TRUE(FocusOn(*dialog, *stops.front()));
            // Round the dialog and back to the first control.
            wxWindow* at = stops.front();
            for (std::size_t i = 1; i <= stops.size(); ++i)
            {
                const std::size_t expected =
                    modifiers == wxMOD_NONE ? i % stops.size() : stops.size() - i;
                at = PressAndFollow(*dialog, WXK_TAB, modifiers, at);
                ASSERT_EQ(Name(at), Name(stops[expected])) << "press " << i;
            }
        }
    }
}

// While the device list is on its way the device box is disabled: its key
// does nothing (rather than reach the box below it), and reaches the box
// once the list is there.
TEST_F(DialogKeyboardTest, TheDeviceBoxKeyWaitsForTheList)
{
    std::promise<std::optional<std::vector<std::string>>> listing;
    AudioSettings dialog(nullptr, listing.get_future().share());
    ASSERT_NO_FATAL_FAILURE(Show(dialog));
    wxWindow* device = dialog.FindWindow("ID_AUDIO_DEVICE");
    auto* hold = dynamic_cast<wxTextCtrl*>(dialog.FindWindow("ID_AUDIO_HOLD"));
    ASSERT_FALSE(device->IsEnabled());
    ASSERT_TRUE(FocusOn(dialog, *hold));
    hold->ChangeValue(wxEmptyString);

    // A letter typed after the key lands where the key left the focus.
    wxUIActionSimulator().Char('i', wxMOD_ALT);
    wxUIActionSimulator().Char('7');
    ASSERT_TRUE(RunLoop(10.0, [&] { return !hold->IsEmpty() || m_focus.Control(dialog) != hold; }));
    EXPECT_EQ(hold->GetValue(), "7");
    EXPECT_EQ(Name(m_focus.Control(dialog)), "ID_AUDIO_HOLD");

    listing.set_value(std::vector<std::string>{"pulse"});
    ASSERT_TRUE(RunLoop(10.0, [&] { return device->IsEnabled(); }));
    wxUIActionSimulator().Char('i', wxMOD_ALT);
    EXPECT_TRUE(RunLoop(10.0, [&] { return m_focus.Control(dialog) == device; }));
}

// The key-note box's list opens from the keyboard; while it is open, Return
// picks the highlighted note and Escape closes the list, neither the dialog.
TEST_F(DialogKeyboardTest, KeyNoteListKeepsReturnAndEscapeToItself)
{
    const struct
    {
        int key;
        const char* shown;
    } cases[] = {{WXK_RETURN, "A#"}, {WXK_ESCAPE, "A"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        TunerSettings dialog(nullptr);
        ASSERT_NO_FATAL_FAILURE(Show(dialog));
        auto* keyNote = dynamic_cast<wxOwnerDrawnComboBox*>(dialog.FindWindow("ID_COMBOBOX2"));
        ASSERT_TRUE(FocusOn(dialog, *keyNote));

        wxUIActionSimulator().Char(WXK_DOWN, wxMOD_ALT);
        ASSERT_TRUE(RunLoop(10.0, [&] { return keyNote->IsPopupShown(); }));
        wxUIActionSimulator().Char(WXK_DOWN);
        wxUIActionSimulator().Char(c.key);
        ASSERT_TRUE(RunLoop(10.0, [&] { return !keyNote->IsPopupShown() || !dialog.IsShown(); }));
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_EQ(keyNote->GetValue(), c.shown);
        EXPECT_EQ(AppSettings::Instance().KeyNote, "A");
    }
}

// The Alt keys in English and with the catalogues the build compiled: the
// translations choose their own letters.
class DialogAltKeyTest : public DialogKeyboardTest,
                         public ::testing::WithParamInterface<const char*>
{
protected:
    static void SetUpTestSuite()
    {
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(QUINTAVO_TEST_LOCALE_DIR);
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DialogKeyboardTest::SetUp());
        if (std::string(GetParam()) == "en")
        {
            return;
        }
        auto* translations = new wxTranslations;
        wxTranslations::Set(translations);
        translations->SetLanguage(GetParam());
        ASSERT_TRUE(translations->AddCatalog("quintavo"))
            << "no " << GetParam() << " catalogue in " << QUINTAVO_TEST_LOCALE_DIR;
    }

    void TearDown() override { wxTranslations::Set(nullptr); }
};

TEST_P(DialogAltKeyTest, EveryControlHasAnAltKeyOfItsOwnThatReachesIt)
{
    for (const DialogCase& c : kDialogs)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<wxDialog> dialog = c.create();
        ASSERT_NO_FATAL_FAILURE(Show(*dialog));
        const std::vector<AltKey> keys = AltKeys(*dialog);
        const std::vector<wxWindow*> stops = TabStops(*dialog);

        // No letter twice, and every control reached by exactly one key.
        std::map<wxChar, std::string> owners;
        for (const AltKey& key : keys)
        {
            const auto [first, unique] = owners.emplace(key.letter, Name(key.owner));
            EXPECT_TRUE(unique) << "Alt+" << wxString(key.letter) << ": " << first->second
                                << " and " << Name(key.owner);
        }
        for (wxWindow* stop : stops)
        {
            const auto reaches = [stop](const AltKey& key) { return key.target == stop; };
            EXPECT_EQ(std::count_if(keys.begin(), keys.end(), reaches), 1) << Name(stop);
        }

        // A label's key focuses its control; a button's key presses it
        // (caught on the button, before the dialog acts on it).
        for (const AltKey& key : keys)
        {
            SCOPED_TRACE("Alt+" + wxString(key.letter).utf8_string() + " of " + Name(key.owner));
            ASSERT_NE(key.target, nullptr);
            wxWindow* start = key.target == stops.front() ? stops.back() : stops.front();
            ASSERT_TRUE(FocusOn(*dialog, *start));
            const int letter = wxTolower(key.letter);
            if (IsPressed(*key.target))
            {
                int presses = 0;
                const auto press = [&presses](wxCommandEvent&) { ++presses; };
                key.target->Bind(wxEVT_BUTTON, press);
                key.target->Bind(wxEVT_CHECKBOX, press);
                wxUIActionSimulator().Char(letter, wxMOD_ALT);
                EXPECT_TRUE(RunLoop(10.0, [&] { return presses > 0; }));
                key.target->Unbind(wxEVT_BUTTON, press);
                key.target->Unbind(wxEVT_CHECKBOX, press);
            }
            else
            {
                EXPECT_TRUE(LooksLabelled(*key.owner, *key.target)) << Name(key.target);
                EXPECT_EQ(Name(PressAndFollow(*dialog, letter, wxMOD_ALT, start)),
                          Name(key.target));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogAltKeyTest, ::testing::Values("en", "de", "fr"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
} // namespace
