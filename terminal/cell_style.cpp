/*
 * Works out what one screen cell puts on a terminal. ShowCell chooses the character and its column
 * count, sending whatever is neither printable ASCII nor a wide tail through Width, while StyleOf
 * separately turns an attribute byte into colours or video modes. Nothing is kept between calls,
 * but wcwidth follows the LC_CTYPE locale, so that has to be set beforehand.
 */
#include "terminal/cell_style.h"

#include <cwchar>

namespace vornis {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool ActsOnTerminal(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || (ch >= 0x202A && ch <= 0x202E) ||
         (ch >= 0x2066 && ch <= 0x2069) || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF;
}

// Columns the character takes, with everything unsafe or widthless already made U+FFFD.
int Width(char32_t& ch) {
  if (ActsOnTerminal(ch)) {
    ch = Replacement;
    return 1;
  }
  const int w = ::wcwidth(static_cast<wchar_t>(ch));
  if (w == 1 || w == 2) return w;
  ch = Replacement;
  return 1;
}

// Width may overwrite its argument; here that touches only the local copy.
bool IsWide(char32_t ch) {
  return ch != WideTail && Width(ch) == 2;
}

}  // namespace

int TerminalColour(int dosColour) {
  // Swaps bits 0 and 2 and keeps bit 3: 1 becomes 4, 9 becomes 12.
  static constexpr int Map[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return Map[dosColour & 0x0F];
}

CellStyle StyleOf(std::uint8_t attr, ColourDepth depth) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  CellStyle style;
  if (depth == ColourDepth::Monochrome) {
    // As a monochrome adapter showed the colour attributes.
    style.Reverse = bg != 0;
    style.Bold = fg >= 8;
    style.Underline = fg == 1 && bg == 0;
    return style;
  }
  style.Bg = TerminalColour(bg);
  // Foreground 12, for example, becomes terminal colour 1 in bold.
  if (depth == ColourDepth::Eight && fg >= 8) {
    style.Fg = TerminalColour(fg - 8);
    style.Bold = true;
  } else {
    style.Fg = TerminalColour(fg);
  }
  return style;
}

ShownCell ShowCell(const Screen& screen, int x, int y) {
  const Cell& cell = screen.At(x, y);
  // Printable ASCII, most of any screen, shows as itself in one column.
  if (cell.Ch >= 0x20 && cell.Ch < 0x7F) return {cell.Ch, 1, cell.Attr};
  if (cell.Ch == WideTail) {
    // Columns count from 1, so column 1 has no left neighbour to read.
    if (x > 1 && IsWide(screen.At(x - 1, y).Ch)) return {U' ', 0, screen.At(x - 1, y).Attr};
    return {U' ', 1, cell.Attr};
  }
  char32_t ch = cell.Ch;
  const int w = Width(ch);
  if (w == 2) {
    if (x < screen.Width() && screen.At(x + 1, y).Ch == WideTail) return {ch, 2, cell.Attr};
    return {U' ', 1, cell.Attr};
  }
  return {ch, 1, cell.Attr};
}

}  // namespace vornis
