// The scrolling row 1 of the real program, many ticks on: the row is the advertisement turned
// left, in its own colours, the rest of the screen and the terminal around it untouched, on a
// terminal with delete-character and on one without, at 80 x 25 and centred after a resize.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

const std::u32string Advert =
    U" Cartridge Corner BBS * 24 hrs * 14400 baud * call (555) 014-2205 * new users OK";

struct MarqueeCase {
  const char* Name;
  const char* Term;
  friend void PrintTo(const MarqueeCase& c, std::ostream* os) { *os << c.Name; }
};

// The terminal's cells around the program's screen: blanks, in whatever colours the terminal
// gave them.
std::string Outside(const TerminalScreen& t, Origin o) {
  std::string out;
  for (int row = 1; row <= t.Rows(); ++row)
    for (int col = 1; col <= t.Cols(); ++col) {
      if (col > o.X && col <= o.X + 80 && row > o.Y && row <= o.Y + 25) continue;
      const TermCell c = t.At(col, row);
      out += Utf8(c.Chars.empty() ? U" " : c.Chars) + std::to_string(c.Fg) + "/" +
             std::to_string(c.Bg) + (c.Reverse ? "r " : " ");
    }
  return out;
}

class E2eMarquee : public Scenario, public testing::WithParamInterface<MarqueeCase> {
 protected:
  // Lets the marquee run ticks steps and checks the terminal against the rule; returns the
  // bytes written per step.
  double RunTicks(Origin o, std::size_t ticks) {
    EXPECT_TRUE(Settle(*s, o)) << Explain(*s, "row 1 moving");
    const std::string rest = Snapshot(s->Screen(), 2, 25, o);
    const std::u32string first = TopRow(s->Screen(), o);
    const TermCell look = CellAt(s->Screen(), 1, 1, o);
    const std::string around = Outside(s->Screen(), o);
    const std::uint64_t sent = s->BytesRead();
    EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
      return LeftTurn(first, TopRow(t, o)) >= ticks;
    })) << Explain(*s, "row 1 turned on");
    const TerminalScreen& t = s->Screen();
    const std::size_t turned = LeftTurn(first, TopRow(t, o));
    EXPECT_TRUE(TopRow(t, o) == Advert || LeftTurn(Advert, TopRow(t, o)) > 0) << t.Dump();
    for (int col = 1; col <= 80; ++col) {
      const TermCell c = CellAt(t, col, 1, o);
      EXPECT_TRUE(c.Width == 1 && c.Fg == look.Fg && c.Bg == look.Bg && c.Bold == look.Bold &&
                  c.Reverse == look.Reverse && c.Underline == look.Underline)
          << "row 1, column " << col << "\n"
          << t.Dump();
    }
    EXPECT_EQ(Snapshot(t, 2, 25, o), rest) << t.Dump();
    EXPECT_EQ(Outside(t, o), around) << t.Dump();
    return static_cast<double>(s->BytesRead() - sent) / static_cast<double>(turned);
  }
};

TEST_P(E2eMarquee, RowOneIsTheAdvertTurnedLeftAndNothingElseMoves) {
  SessionOptions options = VornisIn(dir);
  options.Term = GetParam().Term;
  options.Args = {"--size", "80x25"};  // the design's screen, centred once the terminal grows
  Start(options);
  ASSERT_EQ(CellAt(s->Screen(), 1, 1).Width, 1);
  const double perTick = RunTicks({}, 30);
  if (options.Term == "xterm-256color") {
    EXPECT_LE(perTick, 30.0);
  }

  s->Resize(120, 40);
  const std::optional<Origin> centred = WaitForCentredIn120x40(*s);
  ASSERT_TRUE(centred) << Explain(*s, "the screen centred in 120 x 40");
  const Origin at = *centred;
  RunTicks(at, 30);
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eMarquee,
                         testing::Values(MarqueeCase{"xterm256color", "xterm-256color"},
                                         MarqueeCase{"vt100", "vt100"},
                                         MarqueeCase{"screen", "screen"}),
                         [](const testing::TestParamInfo<MarqueeCase>& p) {
                           return std::string(p.param.Name);
                         });

}  // namespace
}  // namespace vornis::e2e
