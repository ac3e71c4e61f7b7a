// The program's start screen and the ways out of it, as a user sees them in a terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "tests/e2e/scenario.h"
#include "tests/support/unprivileged_user.h"

namespace vornis::e2e {
namespace {

using E2eMainScreen = Scenario;

TEST_F(E2eMainScreen, ShowsStatusLineFrameCaptionBackgroundAndTheNames) {
  Start();
  const TerminalScreen& t = s->Screen();
  EXPECT_EQ(RunAttr(t, 12, 24, 55), 19) << "status line in cyan on blue";
  for (int col : {1, 11, 67, 80}) {
    EXPECT_EQ(TextAt(t, col, 24, 1), "▒") << "column " << col;
    EXPECT_EQ(DosAttr(CellAt(t, col, 24)), 15) << "column " << col;
  }
  EXPECT_EQ(RunAttr(t, 1, 25, 80), 15);
  // The double frame over rows 2 to 23, the caption on its top border.
  EXPECT_EQ(TextAt(t, 80, 2, 1), "╗");
  EXPECT_EQ(TextAt(t, 1, 23, 1), "╚");
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(TextAt(t, 1, row, 1), "║") << "row " << row;
    EXPECT_EQ(TextAt(t, 80, row, 1), "║") << "row " << row;
  }
  EXPECT_NE(TextAt(t, 1, 2, 80).find(Caption), std::string::npos) << s->Dump();
  EXPECT_EQ(TextAt(t, 2, 23, 78).find_first_not_of("═"), std::string::npos) << s->Dump();
  // Sorted by name; directories marked and mixed in.
  EXPECT_EQ(ListedOrder(t, Labels), Labels) << s->Dump();
  EXPECT_TRUE(t.AltScreen());
  EXPECT_EQ(t.MouseMode(), TerminalScreen::MouseDrags);
}

TEST_F(E2eMainScreen, EscEndsWithZeroAndTheTerminalAsItWas) {
  Start();
  s->Press(Key::Escape);
  const auto status = s->WaitExit();
  ASSERT_TRUE(status) << Explain(*s, "the program's end");
  EXPECT_TRUE(status->Exited);
  EXPECT_EQ(status->Code, 0);
  const TerminalScreen& t = s->Screen();
  EXPECT_FALSE(t.AltScreen());
  EXPECT_EQ(t.MouseMode(), 0);
  EXPECT_TRUE(t.CursorVisible());
  const auto modes = s->Termios();
  ASSERT_TRUE(modes);
  EXPECT_EQ(modes->c_lflag & (ECHO | ICANON), tcflag_t{ECHO | ICANON});
  // The main screen holds nothing of the program's.
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(t.RowText(row).find_first_not_of(' '), std::string::npos) << t.Dump();
}

TEST_F(E2eMainScreen, CtrlCEndsWith255AndACaretCOnTheMainScreen) {
  Start();
  s->Ctrl('c');
  const auto status = s->WaitExit();
  ASSERT_TRUE(status) << Explain(*s, "the program's end");
  EXPECT_TRUE(status->Exited);
  EXPECT_EQ(status->Code, 255);
  const TerminalScreen& t = s->Screen();
  EXPECT_FALSE(t.AltScreen());
  EXPECT_EQ(t.MouseMode(), 0);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.Text(1, 1, 3), "^C ") << t.Dump();
  EXPECT_EQ(t.CursorRow(), 2) << "a line end after ^C";
  const auto modes = s->Termios();
  ASSERT_TRUE(modes);
  EXPECT_EQ(modes->c_lflag & (ECHO | ICANON), tcflag_t{ECHO | ICANON});
}

TEST_F(E2eMainScreen, AFileErrorEndsWithTheRuntimeErrorLine) {
  // The converter cannot create its file in a directory it may not write; root may write
  // anywhere, so then the program runs as nobody.
  ASSERT_TRUE(dir.SetReadOnly(true));
  SessionOptions o = VornisIn(dir);
  TempDir bin;  // the build directory may be closed to nobody
  if (geteuid() == 0) {
    ASSERT_TRUE(bin.CopyIn(o.Program, "vornis"));
    o.Program = bin.PathOf("vornis");
    o.RunAs = test::Nobody;
  }
  Start(o);
  ASSERT_TRUE(Select(*s, "STARFOX.SMC", Labels)) << Explain(*s, "STARFOX.SMC highlighted");
  s->Type("c");
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 1, 5, 80).find("Convert: STARFOX.SMC") != std::string::npos;
  })) << Explain(*s, "the conversion dialog");
  s->Alt('o');
  const auto status = s->WaitExit();
  ASSERT_TRUE(status) << Explain(*s, "the program's end");
  EXPECT_TRUE(status->Exited);
  EXPECT_EQ(status->Code, 5);
  const TerminalScreen& t = s->Screen();
  EXPECT_FALSE(t.AltScreen());
  EXPECT_EQ(t.MouseMode(), 0);
  EXPECT_TRUE(t.CursorVisible());
  std::string all;
  for (int row = 1; row <= 25; ++row) all += t.RowText(row) + "\n";
  EXPECT_TRUE(std::regex_search(all, std::regex("(^|\n)Runtime error 005 at 0003:[0-9A-F]{4}\\.")))
      << t.Dump();
  EXPECT_FALSE(dir.Exists("STARFOX.MGD"));
}

}  // namespace
}  // namespace vornis::e2e
