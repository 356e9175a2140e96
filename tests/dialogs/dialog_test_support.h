#pragma once

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/window.h>

#include <string>
#include <vector>

class wxTextCtrl;

namespace DialogTest
{
// The controls are looked up by their window names, the same names the
// dialogs give them.
template <typename Control> Control* Find(wxWindow& dialog, const char* name)
{
    return dynamic_cast<Control*>(dialog.FindWindow(name));
}

// Sends a button's click event the way a real click does: from the button,
// propagating up to the dialog's connected handler.
void Click(wxWindow& dialog, const char* buttonName);

// Puts the start-up defaults (no INI file) into the settings record.
void SetStartupDefaults();

// Fixture for tests that change the shared settings record: every test
// starts from the start-up defaults.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetStartupDefaults(); }
};

// Answers every modal dialog at once instead of showing it, and records the
// caption and text of message boxes, so code that shows one can be tested
// without a user.
class MessageBoxRecorder : public wxModalDialogHook
{
public:
    MessageBoxRecorder() { Register(); }
    ~MessageBoxRecorder() override { Unregister(); }

    struct Message
    {
        wxString caption;
        wxString text;
    };
    std::vector<Message> messages;
    int otherDialogs = 0;

protected:
    int Enter(wxDialog* dialog) override;
};

// A fresh directory below the system's temporary directory, removed with
// everything in it at the end of the scope.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Writes `bytes` unchanged (binary) to a file in the directory.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

} // namespace DialogTest
