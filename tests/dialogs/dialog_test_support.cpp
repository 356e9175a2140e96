#include "core/app_settings.h"
#include "core/settings_defaults.h"

#include "dialog_test_support.h"

#include <wx/button.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace DialogTest
{
void Click(wxWindow& dialog, const char* buttonName)
{
    wxButton* button = Find<wxButton>(dialog, buttonName);
    ASSERT_NE(button, nullptr) << buttonName;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

void SetStartupDefaults()
{
    AppSettings::Instance().Assign(NoFileDefaults());
}

int MessageBoxRecorder::Enter(wxDialog* dialog)
{
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
    {
        messages.push_back({box->GetCaption(), box->GetMessage()});
        return wxID_OK;
    }
    ++otherDialogs;
    return wxID_CANCEL;
}

TempDir::TempDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quintavo-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
    {
        m_path = pattern;
    }
}

TempDir::~TempDir()
{
    if (!m_path.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const
{
    const std::string path = (std::filesystem::path(m_path) / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}
} // namespace DialogTest
