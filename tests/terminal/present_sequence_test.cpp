// Screens presented one after another, changed as the program changes them (a list scrolled by
// a row or a few, a highlight moved, runs of blanks, colours, wide characters, the bottom right
// cell, the cursor): after each present the terminal shows exactly what a whole redraw of the
// same screen shows, on every kind of terminal, however the console chose to bring it there
// (moved lines, erased runs, short cursor moves, reused cells).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "terminal/terminal_session.h"

namespace vornis {
namespace {

using test::PtyTerminal;
using test::TermCell;
using test::TerminalScreen;

// Every cell's character, width, colours and modes, and then the cursor when it is shown. The
// right half of a wide character is its character's: what the emulator keeps there is not seen.
std::vector<std::string> Seen(const PtyTerminal& pty) {
  const TerminalScreen& t = pty.Screen();
  std::vector<std::string> out;
  for (int row = 1; row <= t.Rows(); ++row)
    for (int col = 1; col <= t.Cols(); ++col) {
      const TermCell c = t.At(col, row);
      if (col > 1 && t.At(col - 1, row).Width == 2) {
        out.push_back("(" + std::to_string(col) + "," + std::to_string(row) + ") right half");
        continue;
      }
      out.push_back("(" + std::to_string(col) + "," + std::to_string(row) + ") " +
                    std::to_string(static_cast<std::uint32_t>(c.Glyph())) + '/' +
                    std::to_string(c.Width) + '/' + std::to_string(c.Fg) + '/' +
                    std::to_string(c.Bg) + (c.Bold ? "b" : "") + (c.Underline ? "u" : "") +
                    (c.Reverse ? "r" : ""));
    }
  out.push_back(t.CursorVisible() ? "cursor " + std::to_string(t.CursorCol()) + "," +
                                        std::to_string(t.CursorRow())
                                  : "cursor hidden");
  return out;
}

// The cells that differ, the first few of them, for a failure message.
std::string Differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::string out;
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i] && n++ < 6) out += "  " + a[i] + "  whole redraw: " + b[i] + "\n";
  return out + std::to_string(n) + " differ";
}

// A small fixed generator, so every run presents the same screens.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  int Below(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(n));
  }

 private:
  std::uint32_t state_;
};

// A list row as the browser draws one: a frame, names in columns, one of them highlighted.
void DrawListRow(Screen& s, int y, int first, int highlighted) {
  s.At(1, y) = Cell{U'\u2551', 0x1B};
  s.At(DesignWidth, y) = Cell{U'\u2551', 0x1B};
  for (int col = 0; col < 5; ++col) {
    const int entry = first + col;
    const std::string name =
        " f" + std::to_string(100000 + entry) + ".x" + std::to_string(entry % 90 + 10) + "   ";
    const std::uint8_t attr = entry == highlighted ? 0x3F : 0x1F;
    for (std::size_t i = 0; i < 15; ++i)
      s.At(3 + col * 15 + static_cast<int>(i), y) =
          Cell{i < name.size() ? static_cast<char32_t>(name[i]) : U' ', attr};
  }
}

// One change of the kinds the program makes, picked by the dice.
void Change(Screen& s, Dice& dice, int& top, int& highlighted) {
  switch (dice.Below(7)) {
    case 0:
    case 1: {
      // The list scrolled by one to three rows either way, the highlight with it.
      const int by = (dice.Below(3) + 1) * (dice.Below(2) ? 1 : -1);
      top = std::max(0, top + by * 5);
      highlighted = top + dice.Below(90);
      for (int y = 3; y <= 20; ++y) DrawListRow(s, y, top + (y - 3) * 5, highlighted);
      break;
    }
    case 2: {
      // The highlight moved within the list.
      const int was = highlighted;
      highlighted = top + dice.Below(90);
      for (int y = 3; y <= 20; ++y) {
        const int first = top + (y - 3) * 5;
        if ((was >= first && was < first + 5) || (highlighted >= first && highlighted < first + 5))
          DrawListRow(s, y, first, highlighted);
      }
      break;
    }
    case 3: {
      // A run of blanks (a cleared field) in some colour.
      const int y = dice.Below(DesignHeight) + 1;
      const int x = dice.Below(DesignWidth) + 1;
      const std::uint8_t attr = static_cast<std::uint8_t>(dice.Below(256));
      for (int i = x; i <= std::min(DesignWidth, x + dice.Below(40)); ++i)
        s.At(i, y) = Cell{U' ', attr};
      break;
    }
    case 4: {
      // Text with wide characters and box glyphs among it.
      const int y = dice.Below(DesignHeight) + 1;
      const std::uint8_t attr = static_cast<std::uint8_t>(dice.Below(256));
      for (int x = dice.Below(60) + 1; x <= DesignWidth; ++x) {
        const int pick = dice.Below(6);
        if (pick == 0 && x < DesignWidth) {
          s.At(x, y) = Cell{U'\u4e2d', attr};
          s.At(++x, y) = Cell{WideTail, attr};
        } else {
          s.At(x, y) =
              Cell{pick == 1 ? U'\u2550' : static_cast<char32_t>('a' + dice.Below(26)), attr};
        }
        if (dice.Below(12) == 0) break;
      }
      break;
    }
    case 5:
      // The bottom right cell and its neighbour.
      s.At(DesignWidth, DesignHeight) = Cell{static_cast<char32_t>('A' + dice.Below(26)),
                                             static_cast<std::uint8_t>(dice.Below(256))};
      s.At(DesignWidth - 1, DesignHeight) = Cell{U'-', static_cast<std::uint8_t>(dice.Below(256))};
      break;
    default:
      // The cursor moved, or was hidden or shown.
      s.CursorVisible = dice.Below(2) == 0;
      s.CursorX = dice.Below(DesignWidth) + 1;
      s.CursorY = dice.Below(DesignHeight) + 1;
      break;
  }
}

struct SequenceCase {
  const char* Name;
  const char* Term;
  int Cols;
  int Rows;
  bool NoColour = false;
  friend void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.Name; }
};

class PresentSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(PresentSequence, EachPresentShowsWhatAWholeRedrawShows) {
  const SequenceCase& c = GetParam();
  if (c.NoColour) ::setenv("NO_COLOR", "1", 1);
  PtyTerminal pty(c.Rows, c.Cols);
  auto opened = TerminalSession::Open(pty.Slave(), pty.Slave(), c.Term);
  auto session = std::move(opened.Made);
  ::unsetenv("NO_COLOR");
  ASSERT_TRUE(session) << opened.Error;

  Screen screen;
  screen.Clear(0x17);
  int top = 0;
  int highlighted = 7;
  for (int y = 3; y <= 20; ++y) DrawListRow(screen, y, (y - 3) * 5, highlighted);
  Dice dice(2026);
  for (int step = 0; step < 160; ++step) {
    SCOPED_TRACE(::testing::Message() << "step " << step);
    // Usually one change a frame, now and then several (keys taken without a frame each).
    const int changes = dice.Below(4) == 0 ? 3 : 1;
    for (int i = 0; i < changes; ++i) Change(screen, dice, top, highlighted);
    session->Present(screen);
    pty.Pump();
    const std::vector<std::string> shown = Seen(pty);
    std::raise(SIGWINCH);  // the same size: a whole redraw
    session->Present(screen);
    pty.Pump();
    const std::vector<std::string> whole = Seen(pty);
    ASSERT_TRUE(shown == whole) << Differences(shown, whole) << "\n" << pty.Screen().Dump();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PresentSequence,
    testing::Values(
        SequenceCase{"xterm256", "xterm-256color", 80, 25},
        SequenceCase{"xterm256Centred", "xterm-256color", 101, 31},
        SequenceCase{"xterm256NoColour", "xterm-256color", 80, 25, true},
        SequenceCase{"xterm", "xterm", 80, 25}, SequenceCase{"xtermMono", "xterm-mono", 80, 25},
        SequenceCase{"vt100", "vt100", 80, 25}, SequenceCase{"vt100Centred", "vt100", 100, 30},
        SequenceCase{"linux", "linux", 80, 25}, SequenceCase{"screen", "screen", 80, 25},
        SequenceCase{"tmux256Centred", "tmux-256color", 100, 30}),
    [](const testing::TestParamInfo<SequenceCase>& p) { return std::string(p.param.Name); });

}  // namespace
}  // namespace vornis
