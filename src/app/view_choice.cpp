#include "app/view_choice.h"

#include "core/number_text.h"

#include <wx/confbase.h>

#include <algorithm>
#include <string>

namespace
{
const char* const kPanels = "/Views/Panels";
const char* const kStrobe = "/Views/Strobe";
const char* const kHistory = "/Views/History";
const char* const kStrum = "/Views/Strum";
const char* const kHistorySeconds = "/Views/HistorySeconds";
const char* const kHistoryScale = "/Views/HistoryScale";
const char* const kFrequencyScale = "Frequency";
const char* const kCentsScale = "Cents";

// "1" or "0"; anything else leaves the default.
void ReadFlag(const wxConfigBase& config, const char* key, bool& value)
{
    wxString text;
    if (config.Read(key, &text) && (text == "0" || text == "1"))
    {
        value = text == "1";
    }
}
} // namespace

bool ViewChoice::operator==(const ViewChoice& other) const
{
    return panels == other.panels && strobe == other.strobe && history == other.history &&
           strum == other.strum && historySeconds == other.historySeconds &&
           historyByFrequency == other.historyByFrequency;
}

ViewChoice ViewChoice::Read(const wxConfigBase& config)
{
    ViewChoice views;
    ReadFlag(config, kPanels, views.panels);
    ReadFlag(config, kStrobe, views.strobe);
    ReadFlag(config, kHistory, views.history);
    ReadFlag(config, kStrum, views.strum);
    wxString text;
    int seconds = 0;
    if (config.Read(kHistorySeconds, &text) &&
        ParseWholeInt32(std::string(text.utf8_str()), seconds))
    {
        views.historySeconds = std::clamp(seconds, kShortestHistory, kLongestHistory);
    }
    if (config.Read(kHistoryScale, &text))
    {
        views.historyByFrequency = text == kFrequencyScale;
    }
    if (!views.panels && !views.AnyExtraView())
    {
        views.panels = true;
    }
    return views;
}

void ViewChoice::Write(wxConfigBase& config) const
{
    config.Write(kPanels, panels ? "1" : "0");
    config.Write(kStrobe, strobe ? "1" : "0");
    config.Write(kHistory, history ? "1" : "0");
    config.Write(kStrum, strum ? "1" : "0");
    config.Write(kHistorySeconds, wxString::Format("%d", historySeconds));
    config.Write(kHistoryScale, historyByFrequency ? kFrequencyScale : kCentsScale);
}
