#include "dialogs/about_dialog.h"

#include "dialogs/dialog_keys.h"
#include "dialogs/product_info.h"
#include "dialogs/program_icon.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Taken from the identifier generator once, at program start, in the order
// the controls are created.
const long AboutDialog::ID_STATICTEXT12 = wxNewId();
const long AboutDialog::ID_STATICBITMAP1 = wxNewId();
const long AboutDialog::ID_STATICTEXT5 = wxNewId();
const long AboutDialog::ID_STATICTEXT6 = wxNewId();
const long AboutDialog::ID_STATICTEXT1 = wxNewId();
const long AboutDialog::ID_STATICTEXT2 = wxNewId();
const long AboutDialog::ID_STATICTEXT3 = wxNewId();
const long AboutDialog::ID_STATICTEXT4 = wxNewId();
const long AboutDialog::ID_STATICTEXT7 = wxNewId();
const long AboutDialog::ID_STATICTEXT8 = wxNewId();
const long AboutDialog::ID_STATICTEXT9 = wxNewId();
const long AboutDialog::ID_STATICTEXT10 = wxNewId();
const long AboutDialog::ID_BUTTON_WEBSITE = wxNewId();
const long AboutDialog::ID_STATICTEXT11 = wxNewId();
const long AboutDialog::ID_TEXTCTRL1 = wxNewId();
const long AboutDialog::ID_BUTTON_Close = wxNewId();

namespace
{
// The web address is a build constant: the button never opens anything
// that came from a file or from the user.
const char kWebAddress[] = QUINTAVO_WEB_ADDRESS_TEXT;

// The logo beside the title: the program's icon, as large as the title.
constexpr int kLogoSize = 64;

wxStaticText* NewText(wxWindow* parent, long id, const char* name, const wxString& text)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, 0, name);
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads at most `limit` bytes; false when the file cannot be opened or a
// read fails (a directory of that name, an I/O error).
bool ReadFileBytes(const wxString& path, std::size_t limit, std::string& bytes, bool& truncated)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.fn_str(), "rb"));
    if (!file)
    {
        return false;
    }
    bytes.clear();
    truncated = false;
    char chunk[16384];
    while (bytes.size() < limit)
    {
        const std::size_t wanted = std::min(sizeof chunk, limit - bytes.size());
        const std::size_t got = std::fread(chunk, 1, wanted, file.get());
        bytes.append(chunk, got);
        if (got < wanted)
        {
            return !std::ferror(file.get());
        }
    }
    truncated = std::fgetc(file.get()) != EOF;
    return !std::ferror(file.get());
}

// Text-mode reading as on every platform: CR LF and lone CR become LF, so a
// licence written on Windows shows no stray carriage returns.
std::string NormaliseLineEnds(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\r')
        {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            {
                ++i;
            }
        }
        else
        {
            text += bytes[i];
        }
    }
    return text;
}

// The licence is expected in UTF-8 (an optional byte-order mark is
// dropped); anything else is shown as Latin-1 rather than not at all.
wxString DecodeLicense(std::string bytes)
{
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    {
        bytes.erase(0, 3);
    }
    if (bytes.empty())
    {
        return wxString();
    }
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!text.empty())
    {
        return text;
    }
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}
} // namespace

AboutDialog::AboutDialog(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, _("About Quintavo"), pos, size, wxDEFAULT_DIALOG_STYLE, "wxID_ANY");

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);

    auto* titleSizer = new wxBoxSizer(wxHORIZONTAL);
    m_textName = NewText(this, ID_STATICTEXT12, "ID_STATICTEXT12", "Quintavo");
    m_textName->SetFont(
        wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    titleSizer->Add(m_textName, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_bitmapLogo = new wxStaticBitmap(this, ID_STATICBITMAP1, wxNullBitmap, wxDefaultPosition,
                                      wxSize(64, 64), 0, "ID_STATICBITMAP1");
    titleSizer->Add(m_bitmapLogo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mainSizer->Add(titleSizer, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    auto* infoBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Info"));
    auto* grid = new wxFlexGridSizer(6, 2, 0, 10);
    const auto addRow = [grid](wxWindow* label, wxWindow* value)
    {
        grid->Add(label, 1, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5);
        grid->Add(value, 1, wxALL | wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL, 5);
    };

    m_labelVersion = NewText(this, ID_STATICTEXT5, "ID_STATICTEXT5", _("Version:"));
    m_textVersion = NewText(this, ID_STATICTEXT6, "ID_STATICTEXT6", "x.xxx");
    addRow(m_labelVersion, m_textVersion);

    m_labelAuthor = NewText(this, ID_STATICTEXT1, "ID_STATICTEXT1", _("Author:"));
    m_textAuthor =
        NewText(this, ID_STATICTEXT2, "ID_STATICTEXT2", wxGetTranslation(QUINTAVO_AUTHOR_TEXT));
    addRow(m_labelAuthor, m_textAuthor);

    m_labelDate = NewText(this, ID_STATICTEXT3, "ID_STATICTEXT3", _("Date:"));
    m_textDate = NewText(this, ID_STATICTEXT4, "ID_STATICTEXT4",
                         ReleaseMonthText(QUINTAVO_RELEASE_DATE_TEXT));
    addRow(m_labelDate, m_textDate);

    m_labelMail = NewText(this, ID_STATICTEXT7, "ID_STATICTEXT7", _("Mail:"));
    m_textMail =
        NewText(this, ID_STATICTEXT8, "ID_STATICTEXT8", wxGetTranslation(QUINTAVO_CONTACT_TEXT));
    addRow(m_labelMail, m_textMail);

    m_labelWeb = NewText(this, ID_STATICTEXT9, "ID_STATICTEXT9", _("Web:"));
    m_textWeb = NewText(this, ID_STATICTEXT10, "ID_STATICTEXT10",
                        wxGetTranslation(QUINTAVO_WEB_ADDRESS_TEXT));
    addRow(m_labelWeb, m_textWeb);

    grid->AddStretchSpacer(1);
    m_buttonWebsite =
        new wxButton(this, ID_BUTTON_WEBSITE, _("Launch &Website..."), wxDefaultPosition,
                     wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON_WEBSITE");
    grid->Add(m_buttonWebsite, 1, wxALL | wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL, 5);

    infoBox->Add(grid, 1, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 5);
    m_textCopyright = NewText(this, ID_STATICTEXT11, "ID_STATICTEXT11",
                              wxGetTranslation(QUINTAVO_COPYRIGHT_TEXT));
    infoBox->Add(m_textCopyright, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    mainSizer->Add(infoBox, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    auto* licenseBox = new wxStaticBoxSizer(wxVERTICAL, this, _("&License"));
    m_textLicense =
        new wxTextCtrl(this, ID_TEXTCTRL1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "ID_TEXTCTRL1");
    // The dialog has no resize border, so the box's minimum size is the size
    // it is shown at; it is made large enough to read a licence of a few
    // paragraphs (32 pixels would show a single line and leave GTK no room
    // for the scroll bar).
    m_textLicense->SetMinSize(FromDIP(wxSize(580, 200)));
    m_textLicense->SetMaxSize(wxDefaultSize);
    licenseBox->Add(m_textLicense, 1, wxALL | wxEXPAND, 5);
    mainSizer->Add(licenseBox, 1, wxALL | wxEXPAND, 5);

    auto* closeSizer = new wxBoxSizer(wxHORIZONTAL);
    m_buttonClose = new wxButton(this, ID_BUTTON_Close, _("&Close"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON_Close");
    closeSizer->Add(m_buttonClose, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mainSizer->Add(closeSizer, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    SetSizer(mainSizer);
    mainSizer->Fit(this);
    mainSizer->SetSizeHints(this);

    Connect(ID_BUTTON_WEBSITE, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(AboutDialog::OnButtonLaunchWebsiteClick));
    Connect(ID_BUTTON_Close, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(AboutDialog::OnButtonCloseClick));
    // Nothing to store here: Return and Escape both close.
    DialogKeys::Install(*this, *m_buttonClose);

    m_logo = ProgramIcon(kLogoSize);
    m_bitmapLogo->SetBitmap(m_logo);
    m_textVersion->SetLabel(QUINTAVO_VERSION_TEXT);
    m_buttonClose->SetFocus();

    LoadLicense();
}

wxString ReleaseMonthText(const char* isoDate)
{
    static const char* const kMonths[] = {
        wxTRANSLATE("January"), wxTRANSLATE("February"), wxTRANSLATE("March"),
        wxTRANSLATE("April"),   wxTRANSLATE("May"),      wxTRANSLATE("June"),
        wxTRANSLATE("July"),    wxTRANSLATE("August"),   wxTRANSLATE("September"),
        wxTRANSLATE("October"), wxTRANSLATE("November"), wxTRANSLATE("December"),
    };
    int year = 0;
    int month = 0;
    int day = 0;
    char rest = '\0';
    if (std::sscanf(isoDate, "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 || month < 1 ||
        month > 12)
    {
        return wxString::FromUTF8(isoDate);
    }
    // TRANSLATORS: the release's month (a translated month name) and year in
    // the About dialog, as in "December 2026".
    return wxString::Format(wxGETTEXT_IN_CONTEXT("release date", "%s %d"),
                            wxGetTranslation(kMonths[month - 1]), year);
}

std::vector<wxString> AboutDialog::GetLicenseCandidates()
{
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    const wxString executableDir = executable.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    // Beside the program first: the build tree runs from there, and a copy
    // put next to an installed program wins over the packaged one. Then the
    // documentation directory the build was configured to install into, and
    // the same directory relative to the program for an installation moved
    // elsewhere (a package built with its own prefix, a staged DESTDIR).
    wxFileName relocated(executableDir + QUINTAVO_LICENSE_RELATIVE_TEXT);
    relocated.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return {executableDir + "license.txt", wxString::FromUTF8(QUINTAVO_LICENSE_INSTALLED_TEXT),
            relocated.GetFullPath()};
}

wxString AboutDialog::FirstExistingPath(const std::vector<wxString>& candidates)
{
    for (const wxString& candidate : candidates)
    {
        if (wxFileName::FileExists(candidate))
        {
            return candidate;
        }
    }
    return candidates.empty() ? wxString() : candidates.front();
}

wxString AboutDialog::GetLicensePath()
{
    return FirstExistingPath(GetLicenseCandidates());
}

void AboutDialog::LoadLicense()
{
    LoadLicense(GetLicensePath());
}

void AboutDialog::LoadLicense(const wxString& path)
{
    std::string bytes;
    bool truncated = false;
    if (!ReadFileBytes(path, kMaxLicenseBytes, bytes, truncated))
    {
        m_textLicense->ChangeValue(wxEmptyString);
        wxMessageBox(_("Missing License File."), _("Quintavo Error Message"), wxOK | wxCENTRE,
                     this);
        return;
    }
    if (truncated)
    {
        // End at a line end so a multi-byte character is never cut in half.
        const std::size_t lastLineEnd = bytes.find_last_of("\r\n");
        if (lastLineEnd != std::string::npos)
        {
            bytes.resize(lastLineEnd + 1);
        }
    }
    m_textLicense->ChangeValue(DecodeLicense(NormaliseLineEnds(bytes)));
}

void AboutDialog::OnButtonLaunchWebsiteClick(wxCommandEvent& WXUNUSED(event))
{
    // A browser that fails to start is not reported.
    wxLaunchDefaultBrowser(kWebAddress);
}

void AboutDialog::OnButtonCloseClick(wxCommandEvent& WXUNUSED(event))
{
    Close();
}
