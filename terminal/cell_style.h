#pragma once
// How one cell of the in-memory screen looks on a terminal: which character it shows and in
// which colours or video modes. Pure, so the rules are tested without a terminal.

#include <cstdint>

#include "ui/screen.h"

namespace vornis {

enum class ColourDepth {
  Monochrome,  // fewer than 8 colours, or NO_COLOR set: video modes only
  Eight,       // a bright foreground is drawn bold
  Sixteen,     // 16 colours or more
};

struct CellStyle {
  int Fg = 7;  // terminal colour numbers; unused in monochrome
  int Bg = 0;
  bool Bold = false;
  bool Reverse = false;
  bool Underline = false;

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The terminal's number for DOS colour k (the two orders differ).
int TerminalColour(int dosColour);
CellStyle StyleOf(std::uint8_t attr, ColourDepth depth);

// What column x of row y shows. Columns is 2 for a wide character whose tail follows it, 0 for
// that tail, 1 otherwise. Ch is always a character one or two columns wide that cannot act on
// a terminal: controls, DEL, C1 and bidirectional controls, and anything else without a width
// of its own show as U+FFFD; a wide character without its tail, or a tail without its
// character, shows as a blank.
struct ShownCell {
  char32_t Ch = U' ';
  int Columns = 1;
  std::uint8_t Attr = 0x07;  // the wide character's for its tail

  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};
ShownCell ShowCell(const Screen& screen, int x, int y);

}  // namespace vornis
