#include "dialogs/about_dialog.h"
#include "dialogs/product_info.h"
#include "support/file_text.h"
#include "support/memory_catalogue.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <map>
#include <string>

using DialogTest::Click;
using DialogTest::Find;
using DialogTest::MessageBoxRecorder;
using DialogTest::TempDir;

namespace
{
wxString LicenseShown(wxWindow& d)
{
    return Find<wxTextCtrl>(d, "ID_TEXTCTRL1")->GetValue();
}

// Runs the test body in another working directory and comes back after.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const std::string& path) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

TEST(AboutDialogTest, ShowsTheLicenceNextToTheExecutableNotTheOneInTheWorkingDirectory)
{
    const wxString beside = AboutDialog::GetLicensePath();
    ASSERT_TRUE(std::filesystem::exists(beside.utf8_string()))
        << "the build copies LICENSE to " << beside;

    TempDir elsewhere;
    elsewhere.Write("license.txt", "not our licence\n");
    WorkingDirectory cwd(elsewhere.Path());

    MessageBoxRecorder recorder;
    AboutDialog dialog(nullptr);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(LicenseShown(dialog), wxString::FromUTF8(ReadFileText(QUINTAVO_TEST_LICENSE_SOURCE)));
}

// An installed program has no licence beside it and falls back to the
// installed copy; a copy beside it still wins; with none the first place is
// reported, which the "Missing License File." message then stands for.
TEST(AboutDialogTest, TakesTheFirstLicenceThatExists)
{
    TempDir dir;
    const wxString beside = wxString::FromUTF8(dir.Path() + "/bin/license.txt");
    const wxString installed = wxString::FromUTF8(dir.Write("copyright", "installed\n"));
    const wxString missing = wxString::FromUTF8(dir.Path() + "/nowhere/copyright");

    EXPECT_EQ(AboutDialog::FirstExistingPath({beside, installed, missing}), installed);
    EXPECT_EQ(AboutDialog::FirstExistingPath({beside, missing}), beside);
    EXPECT_EQ(AboutDialog::FirstExistingPath({}), wxString());

    std::filesystem::create_directory(dir.Path() + "/bin");
    dir.Write("bin/license.txt", "beside\n");
    EXPECT_EQ(AboutDialog::FirstExistingPath({beside, installed, missing}), beside);
    EXPECT_EQ(AboutDialog::GetLicenseCandidates().front(), AboutDialog::GetLicensePath())
        << "the build tree's copy beside the program comes first";
}

TEST(AboutDialogTest, ShowsVersionNameAndLogo)
{
    AboutDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "About Quintavo");
    EXPECT_EQ(Find<wxStaticText>(dialog, "ID_STATICTEXT6")->GetLabel(), "0.93");
    EXPECT_EQ(Find<wxStaticText>(dialog, "ID_STATICTEXT12")->GetLabel(), "Quintavo");

    const wxBitmap logo = Find<wxStaticBitmap>(dialog, "ID_STATICBITMAP1")->GetBitmap();
    ASSERT_TRUE(logo.IsOk());
    EXPECT_EQ(logo.GetSize(), wxSize(64, 64));
    // Transparent background: the corners are masked out.
    ASSERT_TRUE(logo.ConvertToImage().HasMask() || logo.ConvertToImage().HasAlpha());
    EXPECT_TRUE(logo.ConvertToImage().IsTransparent(0, 0));
    EXPECT_FALSE(logo.ConvertToImage().IsTransparent(32, 58));
}

TEST(AboutDialogTest, LicenceFilesOfEveryShapeOpenWithoutFailing)
{
    const struct
    {
        const char* what;
        std::string bytes;
        wxString shown;
    } cases[] = {
        {"Windows line ends", "MIT License\r\n\r\nCopyright\r\n", "MIT License\n\nCopyright\n"},
        {"old Mac line ends", "one\rtwo\r", "one\ntwo\n"},
        {"no final line end", "one\ntwo", "one\ntwo"},
        {"empty file", "", ""},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF\xC2\xA9 2026\n",
         wxString::FromUTF8("\xC2\xA9 2026\n")},
        {"Latin-1", "\xA9 2026\n", wxString::FromUTF8("\xC2\xA9 2026\n")},
    };
    TempDir dir;
    AboutDialog dialog(nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MessageBoxRecorder recorder;
        dialog.LoadLicense(dir.Write("license.txt", c.bytes));
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_EQ(LicenseShown(dialog), c.shown);
        EXPECT_EQ(LicenseShown(dialog).Find('\r'), wxNOT_FOUND);
    }
}

TEST(AboutDialogTest, MissingOrUnreadableLicenceGivesTheMessageAndAnEmptyBox)
{
    TempDir dir;
    std::filesystem::create_directory(std::filesystem::path(dir.Path()) / "folder.txt");
    const std::string cases[] = {dir.Path() + "/absent.txt", dir.Path() + "/folder.txt"};
    AboutDialog dialog(nullptr);
    for (const std::string& path : cases)
    {
        SCOPED_TRACE(path);
        dialog.LoadLicense(dir.Write("license.txt", "something earlier\n"));
        MessageBoxRecorder recorder;
        dialog.LoadLicense(wxString::FromUTF8(path));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].caption, "Quintavo Error Message");
        EXPECT_EQ(recorder.messages[0].text, "Missing License File.");
        EXPECT_EQ(recorder.otherDialogs, 0);
        EXPECT_EQ(LicenseShown(dialog), "");
    }
}

TEST(AboutDialogTest, AnOversizedLicenceIsCutAtALineEnd)
{
    const std::string line = "0123456789 abcdefghijklmnopqrstuvwxyz \xC3\xA4\xC3\xB6\xC3\xBC\n";
    std::string bytes;
    while (bytes.size() <= AboutDialog::kMaxLicenseBytes + line.size())
    {
        bytes += line;
    }
    TempDir dir;
    AboutDialog dialog(nullptr);
    MessageBoxRecorder recorder;
    dialog.LoadLicense(dir.Write("license.txt", bytes));

    EXPECT_TRUE(recorder.messages.empty());
    const std::string shown = LicenseShown(dialog).utf8_string();
    EXPECT_LE(shown.size(), AboutDialog::kMaxLicenseBytes);
    EXPECT_GT(shown.size(), AboutDialog::kMaxLicenseBytes - line.size());
    EXPECT_EQ(shown.size() % line.size(), 0u);
    EXPECT_EQ(shown, bytes.substr(0, shown.size()));
}

TEST(AboutDialogTest, CloseEndsTheModalLoop)
{
    AboutDialog dialog(nullptr);
    dialog.CallAfter([&dialog] { Click(dialog, "ID_BUTTON_Close"); });
    // Should Close fail to close the dialog, this ends the loop instead of
    // hanging the test.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.EndModal(wxID_ABORT); });
    guard.StartOnce(5000);
    EXPECT_NE(dialog.ShowModal(), wxID_ABORT);
}
} // namespace

namespace
{
TEST(AboutDialogTest, ReleaseDateIsTheMonthAndYearInTheUsersLanguage)
{
    struct Case
    {
        const char* date;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {"2026-12-16", "December 2026", "Dezember 2026"},
        {"2010-06-01", "June 2010", "Juni 2010"},
        // Not a date of the release's form: shown as it is.
        {"June 2010", "June 2010", "June 2010"},
        {"2026-13-01", "2026-13-01", "2026-13-01"},
        {"2026-12-16x", "2026-12-16x", "2026-12-16x"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ReleaseMonthText(c.date), wxString::FromUTF8(c.english)) << c.date;
    }
    const MemoryTranslations german(
        std::map<std::string, std::string>{{"December", "Dezember"}, {"June", "Juni"}});
    ASSERT_TRUE(german.Loaded());
    for (const Case& c : cases)
    {
        EXPECT_EQ(ReleaseMonthText(c.date), wxString::FromUTF8(c.german)) << c.date;
    }

    AboutDialog dialog(nullptr);
    EXPECT_EQ(Find<wxStaticText>(dialog, "ID_STATICTEXT4")->GetLabel(),
              ReleaseMonthText(QUINTAVO_RELEASE_DATE_TEXT));
}
} // namespace
