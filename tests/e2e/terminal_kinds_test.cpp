// The program on terminals unlike the default: without colours, larger, smaller.
#include <fstream>
#include <string>

#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

struct MonoCase {
  const char* Term;
  const char* NoColor;  // NO_COLOR's value, or nullptr to leave it unset
};

void PrintTo(const MonoCase& c, std::ostream* os) {
  *os << "TERM=" << c.Term << (c.NoColor ? " NO_COLOR=" : "") << (c.NoColor ? c.NoColor : "");
}

class E2eMonochrome : public Scenario, public testing::WithParamInterface<MonoCase> {};

TEST_P(E2eMonochrome, ShowsAttributesAsReverseAndBold) {
  SessionOptions o = VornisIn(dir);
  o.Term = GetParam().Term;
  if (GetParam().NoColor) o.Env.emplace_back("NO_COLOR", GetParam().NoColor);
  Start(o);
  Settle(*s);
  const TerminalScreen& t = s->Screen();
  for (int col = 12; col <= 66; ++col) {
    const TermCell c = CellAt(t, col, 24);  // 112: black on light grey
    EXPECT_TRUE(c.Reverse && !c.Bold) << "status line, column " << col << "\n" << t.Dump();
  }
  for (int col : {1, 11, 67, 80}) {
    const TermCell c = CellAt(t, col, 25);  // 15: bright white on black
    EXPECT_TRUE(c.Bold && !c.Reverse) << "background, column " << col;
    EXPECT_TRUE(CellAt(t, col, 1).Bold) << "marquee, column " << col;
  }
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const TermCell c = CellAt(t, col, row);
      ASSERT_TRUE(c.Fg == -1 && c.Bg == -1) << "a colour at " << col << "," << row;
    }
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eMonochrome,
                         testing::Values(MonoCase{"vt100", nullptr},
                                         MonoCase{"xterm-mono", nullptr},
                                         MonoCase{"xterm-256color", "1"}),
                         [](const testing::TestParamInfo<MonoCase>& p) {
                           std::string name = p.param.Term;
                           std::erase(name, '-');
                           return name + (p.param.NoColor ? "NoColor" : "");
                         });

using E2eResize = Scenario;

// What the process has read so far, from its I/O counters.
long long CharsRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long long value = 0;
  while (io >> field >> value)
    if (field == "rchar:") return value;
  return -1;
}

// Waits until the program has read count bytes in all; it shows nothing for them.
bool ReadAtLeast(PtySession& session, long long count) {
  for (int tries = 0; tries < 400; ++tries) {
    if (CharsRead(session.Pid()) >= count) return true;
    session.WaitFor([](const TerminalScreen&) { return false; }, std::chrono::milliseconds(25));
  }
  return false;
}

bool Blank(const TerminalScreen& t, int col, int row) {
  return t.At(col, row).Glyph() == U' ';
}

// With --size 80x25 the design's screen stays as it is, centred in a larger terminal.
TEST_F(E2eResize, CentresInALargerTerminalAndSurvivesASmallerOne) {
  SessionOptions options = VornisIn(dir);
  options.Args = {"--size", "80x25"};
  Start(options);
  const std::string before = Snapshot(s->Screen(), 2, 25);
  const std::string bottom = Snapshot(s->Screen(), 23, 25);  // below the list
  const std::string highlighted = Highlighted(s->Screen(), Labels);

  s->Resize(120, 40);
  const std::optional<Origin> centred = WaitForCentredIn120x40(*s);
  ASSERT_TRUE(centred) << Explain(*s, "the screen centred in 120 x 40");
  const Origin at = *centred;
  EXPECT_EQ(Snapshot(s->Screen(), 2, 25, at), before) << s->Dump();
  const TerminalScreen& t = s->Screen();
  for (int row = 1; row <= 40; ++row)
    for (int col = 1; col <= 120; ++col) {
      const bool inside = col > at.X && col <= at.X + 80 && row > at.Y && row <= at.Y + 25;
      if (!inside) {
        ASSERT_TRUE(Blank(t, col, row)) << "at " << col << "," << row << "\n" << t.Dump();
      }
    }

  s->Resize(60, 20);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& now) {
    std::string all;
    for (int row = 1; row <= 20; ++row) all += now.RowText(row);
    return all.find("80 x 25") != std::string::npos && all.find("S)ort") == std::string::npos;
  })) << Explain(*s, "the notice in 60 x 20");
  // A key typed blind behind the notice does nothing. It is read before the terminal grows
  // again: the program's read count shows it.
  const long long read = CharsRead(s->Pid());
  s->Press(Key::Right);
  ASSERT_TRUE(ReadAtLeast(*s, read + 3)) << "the key was never read";

  s->Resize(80, 25);
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& now) {
    return MainScreenShown(now) && Snapshot(now, 23, 25) == bottom;
  })) << Explain(*s, "the whole screen again");
  EXPECT_EQ(Highlighted(s->Screen(), Labels), highlighted);
  s->Press(Key::Right);
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& now) {
    return Highlighted(now, Labels) == "CONTRA3.MGD";
  })) << Explain(*s, "the highlight moved on once the screen fits");
}

}  // namespace
}  // namespace vornis::e2e
