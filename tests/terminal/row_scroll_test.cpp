// A row that moves left by one cell, as the title scroll moves row 1: what the terminal shows
// is what a whole redraw shows, on every kind of terminal, and on one with delete-character a
// tick costs a few bytes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>

#include "pty_terminal.h"
#include "terminal/row_shift.h"
#include "terminal/terminal_session.h"

namespace vornis {
namespace {

using test::PtyTerminal;
using test::TermCell;
using test::TerminalScreen;

using Row = std::array<ShownCell, DesignWidth>;

Row RowOf(std::u32string_view text, std::uint8_t attr = 0x0F) {
  Row row;
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = ShownCell{text[i % text.size()], 1, attr};
  return row;
}

TEST(MovedLeftByOne, TellsAMoveByOneFromEveryOtherChange) {
  const std::u32string text = U"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!?";
  const Row before = RowOf(text);
  const Row moved = RowOf(text.substr(1) + text.front());  // the text is 64 long, the row 80
  EXPECT_TRUE(MovedLeftByOne(before, moved));
  EXPECT_FALSE(MovedLeftByOne(before, before));
  EXPECT_FALSE(MovedLeftByOne(moved, before)) << "a move to the right";
  EXPECT_FALSE(MovedLeftByOne(before, RowOf(text.substr(2) + text.substr(0, 2))));

  Row recoloured = moved;
  recoloured[40].Attr = 0x1F;
  EXPECT_FALSE(MovedLeftByOne(before, recoloured));
  Row newColour = moved;
  newColour[79].Attr = 0x4E;  // only the new cell differs in colour: still a move
  EXPECT_TRUE(MovedLeftByOne(before, newColour));
  Row nonAscii = moved;
  nonAscii[79].Ch = U'\u2592';
  EXPECT_FALSE(MovedLeftByOne(before, nonAscii)) << "the new cell is sent as one byte";
  Row wide = moved;
  wide[10] = ShownCell{U'\u4e2d', 2, 0x0F};
  wide[11] = ShownCell{WideTail, 0, 0x0F};
  Row wideBefore = before;
  wideBefore[11] = wide[10];
  wideBefore[12] = wide[11];
  EXPECT_FALSE(MovedLeftByOne(wideBefore, wide)) << "a wide character does not move by a cell";
}

// Everything a user sees of the terminal: every cell's character, width, colours and modes,
// the cursor when it is shown.
std::string Seen(const PtyTerminal& pty) {
  const TerminalScreen& t = pty.Screen();
  std::string out;
  for (int row = 1; row <= t.Rows(); ++row)
    for (int col = 1; col <= t.Cols(); ++col) {
      const TermCell c = t.At(col, row);
      out += std::to_string(static_cast<std::uint32_t>(c.Glyph())) + '/' + std::to_string(c.Width) +
             '/' + std::to_string(c.Fg) + '/' + std::to_string(c.Bg) + (c.Bold ? "b" : "") +
             (c.Underline ? "u" : "") + (c.Reverse ? "r" : "") + ' ';
    }
  if (t.CursorVisible())
    out += "cursor " + std::to_string(t.CursorCol()) + "," + std::to_string(t.CursorRow());
  return out;
}

struct ScrollCase {
  const char* Name;
  const char* Term;
  int Cols;
  int Rows;
  bool NoColour = false;
  bool CursorShown = false;
  friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.Name; }
};

class RowScroll : public testing::TestWithParam<ScrollCase> {};

// A screen as the program's main screen has it: the scrolling row 1 in attribute 15 over the
// background, a framed list in other colours, the status line.
Screen MainLike() {
  Screen screen;
  for (int y = 2; y <= DesignHeight; ++y)
    for (int x = 1; x <= DesignWidth; ++x) screen.At(x, y) = Cell{U'\u2592', 0x0F};
  for (int y = 3; y <= 20; ++y)
    for (int x = 5; x <= 70; ++x) screen.At(x, y) = Cell{U' ', 0x1E};
  for (int x = 12; x <= 66; ++x) screen.At(x, 24) = Cell{U'S', 0x13};
  screen.CursorX = 30;
  screen.CursorY = 12;
  return screen;
}

TEST_P(RowScroll, EveryTickShowsWhatAWholeRedrawShows) {
  const ScrollCase& c = GetParam();
  if (c.NoColour) ::setenv("NO_COLOR", "1", 1);
  PtyTerminal pty(c.Rows, c.Cols);
  auto opened = TerminalSession::Open(pty.Slave(), pty.Slave(), c.Term);
  auto session = std::move(opened.Made);
  ::unsetenv("NO_COLOR");
  ASSERT_TRUE(session) << opened.Error;

  const std::string advert =
      " Cartridge Corner BBS * 24 hrs * 14400 baud * call (555) 014-2205 * new users OK";
  Screen screen = MainLike();
  screen.CursorVisible = c.CursorShown;
  std::size_t most = 0;  // bytes of the costliest tick that followed a plain tick
  bool afterPlainTick = false;
  for (int tick = 0; tick < 200; ++tick) {
    SCOPED_TRACE(::testing::Message() << "tick " << tick);
    for (int x = 1; x <= DesignWidth; ++x)
      screen.At(x, 1) =
          Cell{static_cast<char32_t>(advert[static_cast<std::size_t>(tick + x - 1) % 80]), 0x0F};
    // Now and then a key draws elsewhere in the same frame, and a continue redraws everything.
    const bool keyToo = tick % 17 == 5;
    if (keyToo) screen.At(5 + tick % 60, 4 + tick % 15).Attr = tick % 2 ? 0x70 : 0x1E;
    if (tick == 150) std::raise(SIGCONT);
    const std::size_t sent = pty.Output().size();
    session->Present(screen);
    pty.Pump();
    const bool redraw = tick % 13 == 12 || tick == 199;
    const bool plain = tick > 0 && !keyToo && tick != 150 && !redraw;
    if (plain && afterPlainTick) most = std::max(most, pty.Output().size() - sent);
    afterPlainTick = plain;

    if (redraw) {
      const std::string shown = Seen(pty);
      std::raise(SIGWINCH);  // the same size: only a whole redraw
      session->Present(screen);
      pty.Pump();
      ASSERT_EQ(Seen(pty), shown) << pty.Screen().Dump();
    }
  }
  if (std::string_view(c.Term) == "xterm-256color" && c.Cols == 80 && !c.CursorShown) {
    EXPECT_LE(most, 30u);
  }
  RecordProperty("most_bytes_a_tick", static_cast<int>(most));
}

// The screen's bottom row on a terminal just its size ends in the terminal's bottom right cell,
// where writing may scroll the whole terminal: that row is never sent as a delete-character,
// while the same row one line higher is.
TEST(RowScrollCorner, TheBottomRightCellIsNeverWrittenByTheDeletePath) {
  for (const int rows : {25, 26}) {
    SCOPED_TRACE(rows);
    PtyTerminal pty(rows, 80);
    auto opened = TerminalSession::Open(pty.Slave(), pty.Slave(), "xterm-256color");
    auto session = std::move(opened.Made);
    ASSERT_TRUE(session) << opened.Error;
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!?";
    Screen screen = MainLike();
    std::size_t before = 0;
    for (int tick = 0; tick < 5; ++tick) {
      for (int x = 1; x <= DesignWidth; ++x)
        screen.At(x, DesignHeight) = Cell{
            static_cast<char32_t>(text[static_cast<std::size_t>(tick + x) % text.size()]), 0x0F};
      if (tick == 1) before = pty.Output().size();
      session->Present(screen);
      pty.Pump();
    }
    const bool deleted = pty.Output().find("\x1b[P", before) != std::string::npos;
    EXPECT_EQ(deleted, rows != 25) << testing::PrintToString(pty.Output().substr(before));
  }
}

// A row that went out as a delete-character is known to show what it shows now: put back as
// it was before, it goes out again, and the terminal shows it so.
TEST(RowScrollModel, ARowSentAsAShiftIsKnownAsShifted) {
  PtyTerminal pty(25, 80);
  auto opened = TerminalSession::Open(pty.Slave(), pty.Slave(), "xterm-256color");
  auto session = std::move(opened.Made);
  ASSERT_TRUE(session) << opened.Error;
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!?";
  Screen screen = MainLike();
  const auto put = [&](int from) {
    for (int x = 1; x <= DesignWidth; ++x)
      screen.At(x, 1) =
          Cell{static_cast<char32_t>(text[static_cast<std::size_t>(from + x) % text.size()]), 0x0F};
  };
  put(0);
  session->Present(screen);
  pty.Pump();
  const std::string first = Seen(pty);
  put(1);
  const std::size_t before = pty.Output().size();
  session->Present(screen);
  pty.Pump();
  ASSERT_NE(pty.Output().find("\x1b[P", before), std::string::npos) << "no delete-character";
  put(0);
  session->Present(screen);
  pty.Pump();
  EXPECT_EQ(Seen(pty), first) << pty.Screen().Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RowScroll,
    testing::Values(
        ScrollCase{"xterm256", "xterm-256color", 80, 25},
        ScrollCase{"xterm256Centred", "xterm-256color", 101, 31},
        ScrollCase{"xterm256CursorShown", "xterm-256color", 80, 25, false, true},
        ScrollCase{"xterm256NoColour", "xterm-256color", 80, 25, true},
        ScrollCase{"xterm", "xterm", 80, 25}, ScrollCase{"xtermMonoCentred", "xterm-mono", 90, 26},
        ScrollCase{"vt100", "vt100", 80, 25}, ScrollCase{"vt100Centred", "vt100", 100, 30},
        ScrollCase{"linux", "linux", 80, 25}, ScrollCase{"linuxCentred", "linux", 120, 40},
        ScrollCase{"screen", "screen", 80, 25},
        ScrollCase{"tmux256Centred", "tmux-256color", 100, 30, false, true}),
    [](const testing::TestParamInfo<ScrollCase>& p) { return std::string(p.param.Name); });

}  // namespace
}  // namespace vornis
