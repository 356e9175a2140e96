#include "app/window_geometry.h"

#include "core/ini_text.h"
#include "core/number_text.h"

#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/toplevel.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

namespace
{
const char* const kGroup = "/Window/";

// The file holds a handful of short lines; anything much larger is not one
// of ours and is not read at all.
constexpr std::size_t kMaxFileBytes = 4096;

// Besides position and size the toolkit keeps flags (maximised) and the
// sizes of the window decorations: small counts, never more than this.
constexpr int kMaxOtherField = 1000;

// A field of the file that reads as a whole 32-bit number.
bool ReadField(const wxFileConfig& config, const wxString& name, int& value)
{
    wxString text;
    return config.Read(kGroup + name, &text) &&
           ParseWholeInt32(std::string(text.utf8_str()), value);
}

// Serves the file's fields to the toolkit: position and size as fitted to
// the screen, anything else within the bounds of a small count.
class FittedSerializer : public wxTopLevelWindow::GeometrySerializer
{
public:
    FittedSerializer(const wxFileConfig& config, const wxRect& fitted)
        : m_config(config), m_fitted(fitted)
    {
    }

    bool SaveField(const wxString&, int) const override { return false; }
    bool RestoreField(const wxString& name, int* value) override
    {
        const std::map<wxString, int> fitted = {
            {"x", m_fitted.x}, {"y", m_fitted.y}, {"w", m_fitted.width}, {"h", m_fitted.height}};
        if (const auto found = fitted.find(name); found != fitted.end())
        {
            *value = found->second;
            return true;
        }
        int read = 0;
        if (!ReadField(m_config, name, read))
        {
            return false;
        }
        *value = std::clamp(read, 0, kMaxOtherField);
        return true;
    }

private:
    const wxFileConfig& m_config;
    const wxRect m_fitted;
};

// Collects the fields the toolkit saves, with the window's normal rectangle
// in place of the one it has now (the maximised one, when maximised).
class CollectingSerializer : public wxTopLevelWindow::GeometrySerializer
{
public:
    CollectingSerializer(wxFileConfig& config, const wxRect& normal)
        : m_config(config), m_normal(normal)
    {
    }

    bool SaveField(const wxString& name, int value) const override
    {
        const std::map<wxString, int> normal = {
            {"x", m_normal.x}, {"y", m_normal.y}, {"w", m_normal.width}, {"h", m_normal.height}};
        if (const auto found = normal.find(name); found != normal.end() && !m_normal.IsEmpty())
        {
            value = found->second;
        }
        return m_config.Write(kGroup + name, value);
    }
    bool RestoreField(const wxString&, int*) override { return false; }

private:
    wxFileConfig& m_config;
    const wxRect m_normal;
};
} // namespace

namespace WindowGeometry
{
wxRect FitToWorkArea(const wxRect& stored, const wxRect& workArea, const wxSize& minSize)
{
    // In 64 bits: the stored numbers may be anything a 32-bit int holds,
    // and their sums must not overflow.
    const auto clamp = [](long long v, long long lo, long long hi)
    { return static_cast<int>(std::max(lo, std::min(v, hi))); };
    const long long minW = std::min(minSize.x, workArea.width);
    const long long minH = std::min(minSize.y, workArea.height);
    wxRect fitted;
    fitted.width = clamp(stored.width, std::max(1LL, minW), workArea.width);
    fitted.height = clamp(stored.height, std::max(1LL, minH), workArea.height);
    fitted.x = clamp(stored.x, workArea.x,
                     static_cast<long long>(workArea.x) + workArea.width - fitted.width);
    fitted.y = clamp(stored.y, workArea.y,
                     static_cast<long long>(workArea.y) + workArea.height - fitted.height);
    return fitted;
}

bool Restore(wxTopLevelWindow& window, const std::string& path)
{
    std::string text;
    if (!ReadSmallFile(path, kMaxFileBytes, text))
    {
        return false;
    }
    const std::unique_ptr<const wxFileConfig> config = ParseIniText(text);
    wxRect stored;
    if (!ReadField(*config, "x", stored.x) || !ReadField(*config, "y", stored.y) ||
        !ReadField(*config, "w", stored.width) || !ReadField(*config, "h", stored.height))
    {
        return false;
    }
    // The screen the stored rectangle's centre lies on, or the main one when
    // it lies on none now; its work area leaves panels and docks free.
    const auto middle = [](int start, int length)
    {
        return static_cast<int>(
            std::clamp<long long>(start + static_cast<long long>(length) / 2, INT_MIN, INT_MAX));
    };
    int display = wxDisplay::GetFromPoint(
        wxPoint(middle(stored.x, stored.width), middle(stored.y, stored.height)));
    if (display == wxNOT_FOUND)
    {
        display = 0;
    }
    const wxRect workArea = wxDisplay(static_cast<unsigned int>(display)).GetClientArea();
    FittedSerializer serializer(*config, FitToWorkArea(stored, workArea, window.GetMinSize()));
    return window.RestoreToGeometry(serializer);
}

void NormalRect::Update(const wxTopLevelWindow& window)
{
    if (!window.IsShown() || window.IsMaximized() || window.IsIconized() || window.IsFullScreen())
    {
        return;
    }
    const wxRect now = window.GetRect();
    if (now != m_rect)
    {
        m_before = m_rect;
        m_rect = now;
    }
}

void NormalRect::Maximised(const wxTopLevelWindow& window)
{
    // Window managers differ in the order of the new size and the new state:
    // the maximised size may have come first and been taken for a normal one.
    // It is known by covering (nearly) the whole work area.
    const wxRect work = wxDisplay(&window).GetClientArea();
    const bool coversWorkArea =
        m_rect.width * 20 >= work.width * 19 && m_rect.height * 20 >= work.height * 19;
    if (coversWorkArea && !m_before.IsEmpty())
    {
        m_rect = m_before;
    }
}

ViewChoice ReadViews(const std::string& path)
{
    std::string text;
    if (!ReadSmallFile(path, kMaxFileBytes, text))
    {
        return ViewChoice();
    }
    return ViewChoice::Read(*ParseIniText(text));
}

void Save(const wxTopLevelWindow& window, const wxRect& normal, const std::string& path,
          const ViewChoice& views)
{
    // Written afresh from memory: the old file, whatever it holds, is
    // neither read nor parsed again on the way out.
    wxStringInputStream empty(wxEmptyString);
    wxFileConfig config(empty, wxConvAuto());
    CollectingSerializer serializer(config, normal);
    if (!window.SaveGeometry(serializer))
    {
        return;
    }
    views.Write(config);
    wxLogNull quiet;
    wxTempFileOutputStream out(wxString::FromUTF8(path));
    if (out.IsOk() && config.Save(out, wxConvUTF8) && out.IsOk())
    {
        out.Commit();
    }
}
} // namespace WindowGeometry
