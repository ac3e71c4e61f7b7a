// The harness itself, on small shell programs: what a scenario reads must be what was drawn.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"

namespace vornis::e2e {
namespace {

SessionOptions Shell(const std::string& script) {
  SessionOptions o;
  o.Program = "/bin/sh";
  o.Args = {"-c", script};
  return o;
}

TEST(E2eHarness, ReadsCellsColoursAndModesAndTheExitCode) {
  PtySession s(
      Shell("printf '\\033[?1049h\\033]2;hello\\007\\033[2;3H\\033[1;31;44mX\\033[0;7mY"
            "\\033[4;93;42m\\342\\226\\222\\033[0m\\033[?25l'; read x; printf '\\033[?1049lbye'; "
            "exit 7"));
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitFor([](const TerminalScreen& t) { return t.Text(3, 2, 3) == "XY▒"; }))
      << Explain(s, "XY▒ at 3,2");
  const TerminalScreen& t = s.Screen();
  EXPECT_TRUE(t.AltScreen());
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_EQ(t.Title(), "hello");
  const TermCell x = t.At(3, 2), y = t.At(4, 2), z = t.At(5, 2);
  EXPECT_TRUE(x.Bold);
  EXPECT_EQ(DosAttr(x), 0x14);  // red (DOS 4) on blue (DOS 1)
  EXPECT_TRUE(y.Reverse);
  EXPECT_EQ(y.Fg, -1);
  EXPECT_EQ(z.Glyph(), U'▒');
  EXPECT_TRUE(z.Underline);
  EXPECT_EQ(DosAttr(z), 0x2E);  // yellow (DOS 14, palette 11) on green

  s.Press(Key::Enter);
  const auto status = s.WaitExit();
  ASSERT_TRUE(status) << Explain(s, "exit");
  EXPECT_TRUE(status->Exited);
  EXPECT_EQ(status->Code, 7);
  EXPECT_FALSE(s.Screen().AltScreen());
  EXPECT_EQ(s.Screen().Text(1, 1, 3), "bye");
  EXPECT_GT(s.BytesRead(), 20u);
}

TEST(E2eHarness, SendsKeysAsTheTerminalDoesAndReadsTermiosAfterTheEnd) {
  // Keypad mode on, as the program switches it on, then the bytes of five keys in hex.
  PtySession s(
      Shell("stty raw -echo; printf '\\033[?1h\\033=ready'; "
            "k=$(dd bs=1 count=12 2>/dev/null | od -An -tx1); printf '\\033[2;1H%s' \"$k\""));
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitFor([](const TerminalScreen& t) { return t.Text(1, 1, 5) == "ready"; }));
  s.Press(Key::Down);
  s.Press(Key::F10);
  s.Alt('o');
  s.Ctrl('c');
  s.Press(Key::Enter);
  const auto status = s.WaitExit();
  ASSERT_TRUE(status) << Explain(s, "exit");
  EXPECT_EQ(s.Screen().Text(1, 2, 33), " 1b 4f 42 1b 5b 32 31 7e 1b 6f 03") << s.Dump();
  EXPECT_EQ(s.Screen().Text(34, 2, 3), " 0d") << s.Dump();
  const auto modes = s.Termios();
  ASSERT_TRUE(modes);
  EXPECT_EQ(modes->c_lflag & (ECHO | ICANON), 0u);  // left raw by the script
}

TEST(E2eHarness, ResizeReachesTheProgramAsSigwinch) {
  PtySession s(
      Shell("trap 'printf \"\\033[H%s  \" \"$(stty size)\"' WINCH; printf ready; "
            "while :; do sleep 5 & wait $!; done"));
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitFor([](const TerminalScreen& t) { return t.Text(1, 1, 5) == "ready"; }));
  s.Resize(120, 40);
  EXPECT_TRUE(s.WaitFor([](const TerminalScreen& t) { return t.Text(1, 1, 6) == "40 120"; }))
      << s.Dump();
  EXPECT_EQ(s.Screen().Cols(), 120);
}

TEST(E2eHarness, WaitsEndAtTheDeadlineOrWhenTheProgramEnds) {
  PtySession quiet(Shell("read x"));
  ASSERT_TRUE(quiet.Started());
  EXPECT_FALSE(
      quiet.WaitFor([](const TerminalScreen& t) { return t.Text(1, 1, 1) == "!"; }, 200ms));
  EXPECT_FALSE(quiet.WaitExit(100ms));

  PtySession ended(Shell("printf nope; exit 3"));
  // Ends long before the deadline: the program is gone, so nothing can change any more.
  EXPECT_FALSE(ended.WaitFor([](const TerminalScreen& t) { return t.Text(1, 1, 1) == "!"; }, 60s));
  EXPECT_EQ(ended.Screen().Text(1, 1, 4), "nope");

  SessionOptions missing;
  missing.Program = "/nonexistent/vornis";
  PtySession none(missing);
  EXPECT_FALSE(none.Started());
  EXPECT_NE(none.Error().find("No such file"), std::string::npos) << none.Error();
}

TEST(E2eHarness, LeavesNoProcessBehind) {
  int gone = -1;  // becomes readable when the shell's own child has ended
  {
    PtySession s(Shell("sleep 60 & printf '%s ' $!; wait"));
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor([](const TerminalScreen& t) {
      const std::string r = t.RowText(1);
      return r.find(' ') != std::string::npos && r[0] != ' ';
    }));
    gone = static_cast<int>(syscall(SYS_pidfd_open, std::stoi(s.Screen().RowText(1)), 0));
    ASSERT_GE(gone, 0);
  }
  pollfd p = {gone, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 10000), 1) << "the shell's child outlived the session";
  close(gone);
}

TEST(E2eHarness, RunsAsAnotherUserInItsDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change user";
  test::TempDir dir;
  const std::string path = dir.Path().string();
  SessionOptions o = Shell("printf '%s %s' $(id -u) \"$(pwd)\"");
  o.WorkDir = path;
  o.RunAs = test::Nobody;
  PtySession s(o);
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.Screen().RowText(1).substr(0, 6 + path.size()), "65534 " + path);
}

}  // namespace
}  // namespace vornis::e2e
