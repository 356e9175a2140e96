#pragma once

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <functional>
#include <utility>

// Plays the user inside every dialog that is about to run modally while the
// object lives: once the dialog is up, `use` does what it likes with it (reads
// it, types, presses buttons); a dialog that `use` left open is then closed
// with the close box, never with Ok.
class DialogUser : public wxModalDialogHook
{
public:
    explicit DialogUser(std::function<void(wxDialog&)> use = nullptr) : m_use(std::move(use))
    {
        Register();
    }
    ~DialogUser() override { Unregister(); }
    DialogUser(const DialogUser&) = delete;
    DialogUser& operator=(const DialogUser&) = delete;

    // How many dialogs were shown.
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        dialog->CallAfter(
            [this, dialog]
            {
                if (m_use)
                {
                    m_use(*dialog);
                }
                if (dialog->IsModal())
                {
                    dialog->Close();
                }
            });
        return wxID_NONE; // go on into the real modal loop
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog&)> m_use;
};
