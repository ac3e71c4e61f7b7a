// The real program under a file-table or memory limit in a pseudo-terminal: whatever the limit
// stops, the terminal is left in the modes it had, the program's own end is its file-error rule,
// and no message names a terminal type that is not known.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>

#include <string>

#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::robust {
namespace {

using e2e::PtySession;
using e2e::TerminalScreen;

struct Outcome {
  std::string Text;  // everything on the screen once the program has ended
  bool CookedAfter = false;
  std::optional<e2e::ExitStatus> Status;
};

// Starts the program under the shell's ulimit, leaves it with Esc if it got as far as its
// screen, and reads what it left.
Outcome RunUnder(const test::TempDir& dir, const std::string& limit) {
  e2e::SessionOptions o;
  o.Program = "/bin/sh";
  o.Args = {"-c", limit + " && exec " VORNIS_PROGRAM};
  o.WorkDir = dir.Path().string();
  PtySession s(o);
  Outcome out;
  if (!s.Started()) return out;
  const auto shown = [](const TerminalScreen& t) {
    return t.RowText(24).find("S)ort Files") != std::string::npos;
  };
  if (s.WaitFor(shown)) s.Press(e2e::Key::Escape);
  out.Status = s.WaitExit();
  for (int row = 1; row <= 25; ++row) out.Text += s.Screen().RowText(row) + "\n";
  const auto modes = s.Termios();
  out.CookedAfter = modes && (modes->c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
  return out;
}

TEST(StartupLimits, FullFileTableEndsInAFileErrorAndTheModesStay) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("GAME.SMC", mkimage::ImageOfMbit(4, true)));
  // Standard input, output and error alone: the program is not even loaded. Whoever says so,
  // it ends in failure and the terminal keeps its modes.
  const Outcome none = RunUnder(dir, "ulimit -n 3");
  ASSERT_TRUE(none.Status && none.Status->Exited) << none.Text;
  EXPECT_NE(none.Status->Code, 0);
  EXPECT_EQ(none.Text.find("is not known"), std::string::npos) << none.Text;
  EXPECT_TRUE(none.CookedAfter) << none.Text;

  // The table filled once the program is up: the image it is asked about cannot be opened,
  // which is the file-error rule's "too many open files" in the probe, its exit code
  // the error's number, and the terminal as it was.
  e2e::SessionOptions o;
  o.Program = VORNIS_PROGRAM;
  o.WorkDir = dir.Path().string();
  PtySession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor([](const TerminalScreen& t) {
    return t.RowText(24).find("S)ort Files") != std::string::npos;
  }));
  const struct rlimit full { 3, 3 };
  ASSERT_EQ(::prlimit(s.Pid(), RLIMIT_NOFILE, &full, nullptr), 0);
  s.Type("/GAME");
  s.Press(e2e::Key::Enter);
  s.Press(e2e::Key::Enter);
  const std::optional<e2e::ExitStatus> status = s.WaitExit();
  std::string text;
  for (int row = 1; row <= 25; ++row) text += s.Screen().RowText(row) + "\n";
  ASSERT_TRUE(status && status->Exited) << text;
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(status->Code, 4)
      << text;  // the sanitizers' leak check at the end needs files of its own
#endif
  EXPECT_NE(text.find("Runtime error 004 at 0002:0001."), std::string::npos) << text;
  const auto modes = s.Termios();
  EXPECT_TRUE(modes && (modes->c_lflag & (ICANON | ECHO)) == (ICANON | ECHO)) << text;

#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#else
  // One descriptor more than the three is all the program's start needs.
  const Outcome one = RunUnder(dir, "ulimit -n 4");
  ASSERT_TRUE(one.Status && one.Status->Exited) << one.Text;
  EXPECT_EQ(one.Status->Code, 0) << one.Text;
  EXPECT_TRUE(one.CookedAfter) << one.Text;
#endif
}

TEST(StartupLimits, AnyMemoryLimitLeavesTheTerminalAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#else
  test::TempDir dir;
  // From too small to load the program (with the shared C++ runtime, about 6.5 MiB of address
  // space) to enough to run it, through every step of setting up the terminal in between. The
  // top has room for the program to grow: at 9 MiB it ran with less than 100 KiB to spare.
  int ran = 0;
  for (int kib = 5000; kib <= 12000; kib += 100) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    const Outcome o = RunUnder(dir, "ulimit -v " + std::to_string(kib));
    ASSERT_TRUE(o.Status) << o.Text;
    EXPECT_TRUE(o.CookedAfter) << o.Text;
    EXPECT_EQ(o.Text.find("is not known"), std::string::npos) << o.Text;
    EXPECT_EQ(o.Text.find("no UTF-8 locale"), std::string::npos) << o.Text;
    if (o.Status->Exited && o.Status->Code == 0) ++ran;
  }
  EXPECT_GT(ran, 0) << "no limit tried was enough to run the program";
#endif
}

}  // namespace
}  // namespace vornis::robust
