#pragma once

#include <array>
#include <cstdint>

// The dot-matrix font of the LED panel: 5 columns by 7 rows per glyph.
namespace LedFont
{
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
// Blank columns between two glyphs.
constexpr int kGlyphSpacing = 1;

// One bit per column, bit 4 is the leftmost; rows top to bottom.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

// The glyph for the Unicode code point c; false (and a blank glyph) when the
// font has none, as for everything beyond ASCII.
bool Lookup(char32_t c, Glyph& glyph);
} // namespace LedFont
