// A row that moved left by one cell, sent as the terminal's delete-character and the one new
// cell: the title scroll's tick in about 25 bytes instead of the whole row and its colours.
//
// The bytes are written here, not by curses, which would compare the row cell by cell and
// send all of it. Curses' two pictures are then moved alike (curscr, the terminal; stdscr,
// what is wanted), so its next refresh finds nothing left to send for the row. The cursor ends
// where curses believes it is, and the colours the new cell set are noted as curses' own, so
// its next refresh starts from what the terminal really has.
//
// The delete pulls the rest of the terminal line left, not only the screen's row. Where the
// screen is centred in a wider terminal, that rest is the margin, blanks in the terminal's
// default colours that nothing ever draws on; pulled left they are the same blanks, and the one
// cell freed at the terminal's right edge is blanked in the colours in force (back colour
// erase), so those are first set back to normal. The freed cell of a screen that reaches the
// right edge is its column 80, which the new cell covers at once.

#include <curses.h>
#include <term.h>
#undef move

#include <algorithm>
#include <string>

#include "ui/terminal/terminal_session.h"

namespace vornis {
namespace {

std::string* captured = nullptr;

int Capture(int byte) {
  captured->push_back(static_cast<char>(byte));
  return byte;
}

std::string MoveTo(int row, int col) {
  return tiparm(cursor_address, row, col);
}

}  // namespace

std::string TerminalSession::AttributeBytes(std::uint32_t attrs, short pair) {
  std::string bytes;
  captured = &bytes;
  // The pair goes in the attributes too: curses keeps it there, and compares with it there.
  vid_puts(static_cast<attr_t>(attrs) | static_cast<attr_t>(COLOR_PAIR(pair)), pair, nullptr,
           &Capture);
  captured = nullptr;
  return bytes;
}

bool TerminalSession::SendLeftShift(int y, const ShownCell& added) {
  if (deleteChar_.empty()) return false;
  const int row = originY_ + y - 1;
  const int left = originX_;
  const int right = originX_ + ScreenWidth - 1;
  // Writing the terminal's bottom right cell may scroll it; curses has its own ways there.
  if (row == rows_ - 1 && right == cols_ - 1) return false;
  std::uint32_t attrs = 0;
  short pair = 0;
  LookOf(added.Attr, attrs, pair);

  std::string out = MoveTo(row, left);
  if (right < cols_ - 1) out += AttributeBytes(A_NORMAL, 0);
  out += deleteChar_;
  out += MoveTo(row, right);
  out += AttributeBytes(attrs, pair);
  out.push_back(static_cast<char>(added.Ch));  // printable ASCII (MovedLeftByOne)
  out += MoveTo(cursor_.Y, cursor_.X);
  Send(out);

  const wchar_t text[2] = {static_cast<wchar_t>(added.Ch), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, static_cast<attr_t>(attrs), pair, nullptr);
  for (WINDOW* window : {curscr, stdscr}) {
    wmove(window, row, left);
    wdelch(window);
    mvwadd_wch(window, row, right, &cc);
  }
  wmove(curscr, cursor_.Y, cursor_.X);

  ShownCell* shown = &shown_[static_cast<std::size_t>((y - 1) * ScreenWidth)];
  std::move(shown + 1, shown + ScreenWidth, shown);
  shown[ScreenWidth - 1] = added;
  return true;
}

}  // namespace vornis
