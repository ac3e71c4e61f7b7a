// The mouse as the terminal reports it, and the long-name view, in the real program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

using E2eMouse = Scenario;

bool InfoShown(const TerminalScreen& t) {
  return TextAt(t, 31, 20, 27) == " Press any key to continue ";
}

std::string Message(const TerminalScreen& t) {
  return TextAt(t, 2, 22, 40);
}

TEST_F(E2eMouse, AClickHighlightsADoubleClickOpensTheWindowAndItsIconClosesIt) {
  Start();
  EXPECT_EQ(s->Screen().MouseMode(), TerminalScreen::MouseDrags);
  s->Click(66, 3);  // STARFOX.SMC, the fifth column
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return Message(t).starts_with(" STARFOX.SMC ");
  })) << Explain(*s, "STARFOX.SMC highlighted by the click");
  // Another cell of the same entry, so the click before is not the first of the two.
  s->Click(70, 3);
  s->Click(70, 3);
  ASSERT_TRUE(s->WaitFor(InfoShown)) << Explain(*s, "the information window on a double click");
  s->Click(40, 15);   // inside: nothing
  s->Click(5, 3, 5);  // the wheel outside: nothing
  s->Click(28, 10);   // the close icon
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return !InfoShown(t) && MainScreenShown(t) && Message(t).starts_with(" STARFOX.SMC ");
  })) << Explain(*s, "the window closed by its icon");

  // A click outside the window closes it too.
  s->Press(Key::Enter);
  ASSERT_TRUE(s->WaitFor(InfoShown)) << Explain(*s, "the information window");
  s->Click(5, 24);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) { return !InfoShown(t); }))
      << Explain(*s, "the window closed by a click outside");
  s->Press(Key::Escape);
  const auto status = s->WaitExit();
  ASSERT_TRUE(status) << Explain(*s, "the program's end");
  EXPECT_EQ(status->Code, 0);
  EXPECT_EQ(s->Screen().MouseMode(), 0);
}

TEST_F(E2eMouse, TheWheelScrollsThreeRows) {
  for (int i = 0; i < 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.SMC", i);
    ASSERT_TRUE(dir.AddFile(name, "x"));
  }
  Start();  // "..", CONTRA3.MGD, F000.SMC ... F099.SMC, ...: entry k is F(k - 2)
  s->Click(40, 10, 5);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return Message(t).starts_with(" F013.SMC ") && TextAt(t, 4, 3, 8) == "F013.SMC";
  })) << Explain(*s, "three rows down, the highlight with them");
  s->Click(40, 10, 4);
  EXPECT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return Message(t).starts_with(" .. ") && TextAt(t, 4, 3, 3) == "../";
  })) << Explain(*s, "back up");
}

TEST_F(E2eMouse, WithoutTheMouseNoReportingIsAskedForAndReportsDoNothing) {
  SessionOptions o = VornisIn(dir);
  o.Args = {"--no-mouse"};
  Start(o);
  EXPECT_EQ(s->Screen().MouseMode(), 0);
  s->SendRaw("\x1b[<0;66;3M\x1b[<0;66;3m");  // as if reported all the same
  s->Press(Key::Right);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return Message(t).starts_with(" CONTRA3.MGD ");
  })) << Explain(*s, "only Right acted");
}

TEST_F(E2eMouse, F2ShowsOneEntryARowWithItsSizeAndDate) {
  Start();
  s->Press(Key::F2);
  // Name, size (or <DIR>), the date; the whole row is the bar.
  const auto longView = [](const TerminalScreen& t) {
    return TextAt(t, 2, 4, 13) == " CONTRA3.MGD " && TextAt(t, 2, 5, 7) == " MORE/ " &&
           TextAt(t, 56, 5, 5) == "<DIR>" && TextAt(t, 53, 4, 8) == "  262144" &&
           TextAt(t, 67, 4, 1) + TextAt(t, 70, 4, 1) == "--" && RunAttr(t, 2, 3, 78) == 0x3F;
  };
  ASSERT_TRUE(s->WaitFor(longView)) << Explain(*s, "one entry a row");
  s->Press(Key::Down);
  EXPECT_TRUE(s->WaitFor([](const TerminalScreen& t) { return RunAttr(t, 2, 4, 78) == 0x3F; }))
      << Explain(*s, "Down moves one row");
  s->Press(Key::F2);
  EXPECT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 19, 3, 11) == "CONTRA3.MGD" && RunAttr(t, 18, 3, 15) == 0x3F;
  })) << Explain(*s, "back to the columns, the highlight kept");
}

}  // namespace
}  // namespace vornis::e2e
