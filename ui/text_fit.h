#pragma once
// Fitting text into a given number of cells. Text here is glyphs as the screen holds them: a
// character two columns wide is its glyph followed by WideTail, so a cell count is a length.

#include <cstddef>
#include <string>
#include <string_view>

namespace vornis {

// The mark that stands for the characters a text lost to fit.
constexpr char32_t CutMark = U'\u2026';

// Exactly `cells` cells: padded with blanks, or cut with CutMark as the last cell, never
// splitting a wide character.
std::u32string FitCells(std::u32string_view glyphs, std::size_t cells);

// At most `cells` cells: the text itself when it fits; otherwise its beginning, CutMark and
// its end, the end at least as long as the beginning and holding the extension (from the last
// ".") where there is room for it, so that names told apart only near their end stay apart.
std::u32string ShortenMiddle(std::u32string_view glyphs, std::size_t cells);

// Exactly `cells` cells: ShortenMiddle, padded with blanks.
std::u32string FitMiddle(std::u32string_view glyphs, std::size_t cells);

}  // namespace vornis
