#include "widgets/readout.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace
{
int DarkPixels(const wxReadout& readout, const wxSize& size)
{
    wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
    {
        wxMemoryDC dc(bitmap);
        readout.Render(dc, size);
    }
    const wxImage image = bitmap.ConvertToImage();
    int dark = 0;
    for (int y = 0; y < size.GetHeight(); ++y)
    {
        for (int x = 0; x < size.GetWidth(); ++x)
        {
            dark += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 100;
        }
    }
    return dark;
}

TEST(Readout, KeepsItsSizeAndPaintsItsText)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "readout test");
    frame->SetBackgroundColour(*wxWHITE);
    auto* readout = new wxReadout(frame, wxID_ANY, "---", "-888.888", "ID_TEST");
    readout->SetForegroundColour(*wxBLACK);
    const wxSize size = readout->GetBestSize();
    EXPECT_GE(size.GetWidth(), readout->GetTextExtent("-888.888").GetWidth());
    EXPECT_EQ(readout->GetName(), "ID_TEST");
    EXPECT_EQ(readout->GetLabel(), "---");

    const int dashes = DarkPixels(*readout, size);
    readout->SetLabel("-123.456");
    EXPECT_EQ(readout->GetLabel(), "-123.456");
    EXPECT_EQ(readout->GetBestSize(), size) << "a new text never changes the layout";
    EXPECT_GT(DarkPixels(*readout, size), dashes);
    readout->SetLabel("");
    EXPECT_EQ(DarkPixels(*readout, size), 0);
    delete frame;
}
} // namespace
