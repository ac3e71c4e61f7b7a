// The real program started under a file-table or memory limit in a pseudo-terminal: whatever
// the limit stops, the terminal is left in the modes it had, and the message names the limit,
// never a terminal type that is not known.

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"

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

TEST(StartupLimits, FullFileTableIsNamedAndTheModesStay) {
  test::TempDir dir;
  // Standard input, output and error alone: the dynamic loader finds no room for the libraries
  // and says so (error 24 is EMFILE). One more is all the set-up needs, one file at a time (the
  // locale, the terminal database) as the loader does, so with it the program runs.
  const Outcome none = RunUnder(dir, "ulimit -n 3");
  ASSERT_TRUE(none.Status && none.Status->Exited) << none.Text;
  EXPECT_NE(none.Status->Code, 0);
  EXPECT_TRUE(none.Text.find("Too many open files") != std::string::npos ||
              none.Text.find("Error 24") != std::string::npos)
      << none.Text;
  EXPECT_EQ(none.Text.find("is not known"), std::string::npos) << none.Text;
  EXPECT_TRUE(none.CookedAfter) << none.Text;

#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#else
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
