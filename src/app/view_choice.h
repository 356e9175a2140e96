#pragma once

class wxConfigBase;

// Which views the main window shows, kept in the window file beside its
// geometry (not in the settings file, which keeps exactly its keys). The
// LED panels alone are the window as it always was.
struct ViewChoice
{
    bool panels = true;
    bool strobe = false;
    bool history = false;
    // Every string at once; shown only while an instrument is chosen.
    bool strum = false;
    // The history's span, and whether it plots frequency instead of cents.
    int historySeconds = 10;
    bool historyByFrequency = false;

    static constexpr int kShortestHistory = 5;
    static constexpr int kLongestHistory = 60;

    bool AnyExtraView() const { return strobe || history || strum; }
    bool operator==(const ViewChoice& other) const;
    bool operator!=(const ViewChoice& other) const { return !(*this == other); }

    // From the window file's [Views] group; what is missing or unusable
    // keeps its default, and a choice of no view at all shows the panels.
    static ViewChoice Read(const wxConfigBase& config);
    void Write(wxConfigBase& config) const;
};
