#pragma once

#include <wx/brush.h>
#include <wx/control.h>

#include <utility>
#include <vector>

// Bar modes: where the lit part of the bar starts.
enum
{
    wxLEDBAR_CENTER_ZERO = 0, // from the centre cell outwards, both ways
    wxLEDBAR_FROM_START = 1,  // from cell 0 (left, or top when vertical)
    wxLEDBAR_FROM_END = 2     // from the last cell
};

// A row (or column) of LED-like cells showing one value within [min, max].
// Cells fall into green, yellow and red zones; lit cells are bright, unlit
// ones dim, and an end cell lights at full brightness once the value
// reaches or passes that end of the range.
class wxLedBarGraph : public wxControl
{
public:
    wxLedBarGraph() = default;
    wxLedBarGraph(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0,
                  const wxValidator& validator = wxDefaultValidator);

    // A display only: keyboard focus on it would be lost on the user.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator);

    void SetMaxValue(double value);
    void SetMinValue(double value);
    void SetValue(double value);
    // In the centre-zero mode, shows where between two cells the value lies:
    // the cell the value has reached only part of the way glows that part
    // of the way from unlit to lit, so a change smaller than a cell still
    // shows. Off by default: a cell is then lit or not.
    void SetInterpolated(bool interpolated);
    bool IsInterpolated() const { return m_interpolated; }

    // The integer setters re-run the layout at once.
    void SetLedCount(int count);
    void SetLedSize(int size);
    void SetAutoLedCount(int autoCount);
    void SetBarMode(int mode);
    void SetOrientation(int orientation);

    double GetMinValue() const { return m_min; }
    double GetMaxValue() const { return m_max; }
    double GetValue() const { return m_value; }
    double GetNormalisedValue() const { return m_normalised; }
    int GetLedCount() const { return m_ledCount; }
    int GetLedSize() const { return m_ledSize; }
    int GetOffset() const { return m_offset; }
    int GetBarMode() const { return m_barMode; }
    int GetOrientation() const { return m_orientation; }

    // Draws the whole bar for a client area of the given size. The paint
    // handler calls it on a buffered context; tests call it on a memory DC.
    void Render(wxDC& dc, const wxSize& clientSize) const;
    // The same, drawing only the cells that meet `area`.
    void Render(wxDC& dc, const wxSize& clientSize, const wxRect& area) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);

    void UpdateLayout();
    void UpdateNormalised();
    wxColour CellColour(int i) const;
    wxRect CellRect(int i, const wxSize& clientSize) const;
    // Brushes are shared, so handing out a copy is cheap.
    wxBrush BrushFor(const wxColour& colour) const;

    int m_orientation = 1;
    int m_barMode = wxLEDBAR_FROM_START;
    int m_autoLedCount = 1;
    int m_ledCount = 25;
    int m_ledSize = 6;
    // Both get a defined start: no margin before the first layout, and a
    // value in the middle of the range before the first SetValue.
    int m_offset = 0;
    double m_max = 1.0;
    double m_min = -1.0;
    double m_value = 0.0;
    double m_normalised = 0.0;
    bool m_interpolated = false;
    mutable std::vector<std::pair<wxUint32, wxBrush>> m_brushes;

    wxDECLARE_DYNAMIC_CLASS(wxLedBarGraph);
};
