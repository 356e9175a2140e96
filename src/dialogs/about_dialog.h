#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <cstddef>
#include <vector>

class wxButton;
class wxStaticBitmap;
class wxString;
class wxStaticText;
class wxTextCtrl;

// A release date given as YYYY-MM-DD as the month and year in the user's
// language ("December 2026", "Dezember 2026", "décembre 2026"); any other text
// as it is.
wxString ReleaseMonthText(const char* isoDate);

// Modal dialog with the program's name, logo, version, maker details and the
// licence text, which it reads once, at construction, from "license.txt" in
// the executable's directory or, failing that, from the installed copy.
class AboutDialog : public wxDialog
{
public:
    // The main window passes no parent and the defaults for the rest.
    explicit AboutDialog(wxWindow* parent, wxWindowID id = wxID_ANY,
                         const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize);

    // Fills the licence box from GetLicensePath(). A file that cannot be
    // opened or read gives the "Missing License File." message box (shown
    // modally over this dialog) and an empty licence box.
    void LoadLicense();

    // Same for a licence file elsewhere; LoadLicense() is this applied to
    // GetLicensePath().
    void LoadLicense(const wxString& path);

    // The first licence file found of GetLicenseCandidates(): "license.txt"
    // in the running executable's directory, else the installed copy. The
    // working directory is never consulted: it is wherever the program was
    // started from and may hold an unrelated file of that name. With none
    // found it is the first candidate, so the error names a real place.
    static wxString GetLicensePath();

    // Where the licence is looked for, in order: beside the executable, the
    // documentation directory given at configure time, and that directory
    // relative to the executable (for an installation moved as a whole).
    static std::vector<wxString> GetLicenseCandidates();

    // The first of the paths that names an existing file, else the first
    // path (empty for no paths).
    static wxString FirstExistingPath(const std::vector<wxString>& candidates);

    // Upper bound on the licence text read; a larger file is shown up to the
    // last line end before this many bytes so a stray huge file cannot stall
    // the dialog or exhaust memory.
    static constexpr std::size_t kMaxLicenseBytes = 1024 * 1024;

    // Control identifiers, in creation order; each is also its control's
    // window name.
    static const long ID_STATICTEXT12;
    static const long ID_STATICBITMAP1;
    static const long ID_STATICTEXT5;
    static const long ID_STATICTEXT6;
    static const long ID_STATICTEXT1;
    static const long ID_STATICTEXT2;
    static const long ID_STATICTEXT3;
    static const long ID_STATICTEXT4;
    static const long ID_STATICTEXT7;
    static const long ID_STATICTEXT8;
    static const long ID_STATICTEXT9;
    static const long ID_STATICTEXT10;
    static const long ID_BUTTON_WEBSITE;
    static const long ID_STATICTEXT11;
    static const long ID_TEXTCTRL1;
    static const long ID_BUTTON_Close;

private:
    void OnButtonLaunchWebsiteClick(wxCommandEvent& event);
    void OnButtonCloseClick(wxCommandEvent& event);

    wxBitmap m_logo;

    wxStaticText* m_textName = nullptr;
    wxStaticBitmap* m_bitmapLogo = nullptr;
    wxStaticText* m_labelVersion = nullptr;
    wxStaticText* m_textVersion = nullptr;
    wxStaticText* m_labelAuthor = nullptr;
    wxStaticText* m_textAuthor = nullptr;
    wxStaticText* m_labelDate = nullptr;
    wxStaticText* m_textDate = nullptr;
    wxStaticText* m_labelMail = nullptr;
    wxStaticText* m_textMail = nullptr;
    wxStaticText* m_labelWeb = nullptr;
    wxStaticText* m_textWeb = nullptr;
    wxButton* m_buttonWebsite = nullptr;
    wxStaticText* m_textCopyright = nullptr;
    wxTextCtrl* m_textLicense = nullptr;
    wxButton* m_buttonClose = nullptr;
};
