#include "widgets/led_font.h"
#include "widgets/led_panel.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <bitset>
#include <utility>
#include <vector>

namespace
{
int LitCount(const LedFont::Glyph& glyph)
{
    int count = 0;
    for (std::uint8_t row : glyph)
    {
        count += static_cast<int>(std::bitset<8>(row).count());
    }
    return count;
}

// The lowercase letters of the flat sign and the solfège names: each stands
// on the capitals' baseline with a body five rows high, b and l (and the dot
// of i) reach the capitals' height, and none is a copy of another glyph (a
// pasted row would make "Bb" read "BB" or "Sol" read "So1").
TEST(LedFont, LowercaseLettersHaveTheirOwnShapeOnTheBaseline)
{
    const struct
    {
        char32_t c;
        int topRow;
    } cases[] = {{'a', 2}, {'b', 0}, {'e', 2}, {'i', 0}, {'l', 0}, {'o', 2}};

    std::vector<std::pair<char32_t, LedFont::Glyph>> font;
    for (char32_t c = 0x20; c < 0x7F; ++c)
    {
        LedFont::Glyph glyph;
        if (LedFont::Lookup(c, glyph))
        {
            font.emplace_back(c, glyph);
        }
    }

    for (const auto& lower : cases)
    {
        SCOPED_TRACE(static_cast<char>(lower.c));
        LedFont::Glyph glyph;
        ASSERT_TRUE(LedFont::Lookup(lower.c, glyph));
        std::vector<int> litRows;
        for (int r = 0; r < LedFont::kGlyphHeight; ++r)
        {
            EXPECT_EQ(glyph[r] & ~0x1F, 0) << "row " << r << " is wider than five columns";
            if (glyph[r] != 0)
            {
                litRows.push_back(r);
            }
        }
        ASSERT_FALSE(litRows.empty());
        EXPECT_EQ(litRows.front(), lower.topRow);
        EXPECT_EQ(litRows.back(), LedFont::kGlyphHeight - 1);
        for (int r = 2; r < LedFont::kGlyphHeight; ++r)
        {
            EXPECT_NE(glyph[r], 0) << "gap in the body at row " << r;
        }
        for (const auto& [other, otherGlyph] : font)
        {
            if (other != lower.c)
            {
                EXPECT_NE(glyph, otherGlyph) << "same as '" << static_cast<char>(other) << "'";
            }
        }
    }
}

// Every style's names, up to the widest ("Sol#-1", six glyphs), fit the
// note panel's 35 columns whole: every LED of every glyph is lit, none
// clipped at an edge.
TEST(LedFont, NoteNamesOfEveryStyleFitTheNotePanel)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "font test");
    auto* panel = new wxLEDPanel(frame, wxID_ANY, wxSize(4, 4), wxSize(35, 9), 0);
    // And the deviation in tenths with either decimal mark.
    for (const char* text : {"Bb3", "Eb-1", "H2", "Do4", "Re#3", "Mi2", "Fa3", "Sol#4", "La4",
                             "Si3", "Sol#-1", "-49.9", "-49,9"})
    {
        SCOPED_TRACE(text);
        int expected = 0;
        for (const char* c = text; *c != '\0'; ++c)
        {
            LedFont::Glyph glyph;
            ASSERT_TRUE(LedFont::Lookup(static_cast<unsigned char>(*c), glyph)) << *c;
            expected += LitCount(glyph);
        }
        panel->SetDisplayText(text);
        const std::vector<bool> lit = panel->LitLeds();
        EXPECT_EQ(std::count(lit.begin(), lit.end(), true), expected);
    }
    delete frame;
}
} // namespace
