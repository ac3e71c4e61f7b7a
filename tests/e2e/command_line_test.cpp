// The command line in a terminal: `vornis DIR` started in another directory or refused before
// the screen is taken, and the progress line of `convert`.
#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

using E2eCommandLine = Scenario;

TEST_F(E2eCommandLine, ListsTheDirectoryGivenAndWorksInIt) {
  SessionOptions o = VornisIn(dir);
  o.WorkDir = "/";
  o.Args = {dir.Path()};
  Start(o);
  EXPECT_EQ(ListedOrder(s->Screen(), Labels), Labels) << s->Dump();
  // The probe opens names there: the information window reads the image.
  ASSERT_TRUE(Select(*s, "STARFOX.SMC", Labels)) << Explain(*s, "STARFOX.SMC highlighted");
  s->Press(Key::Enter);
  EXPECT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 26, 13, 27) == " File Format: Super Magicom";
  })) << Explain(*s, "the information window");
}

TEST_F(E2eCommandLine, ADirectoryThatCannotBeEnteredIsToldBeforeTheScreenIsTaken) {
  ASSERT_TRUE(dir.AddFile("PLAIN.TXT", "not a directory\n"));
  SessionOptions o = VornisIn(dir);
  o.Args = {"PLAIN.TXT"};
  PtySession session(o);
  ASSERT_TRUE(session.Started()) << session.Error();
  const std::optional<ExitStatus> status = session.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->Exited);
  EXPECT_EQ(status->Code, 2);
  // The error line and nothing else: no screen was set up and none had to be given back.
  const std::string line = "vornis: PLAIN.TXT: Not a directory";
  EXPECT_EQ(TextAt(session.Screen(), 1, 1, static_cast<int>(line.size())), line) << session.Dump();
  EXPECT_EQ(session.BytesRead(), line.size() + 2);  // the terminal ends the line with CR LF
}

TEST_F(E2eCommandLine, ConvertDrawsItsProgressLineOnATerminalAndTakesItOff) {
  SessionOptions o = VornisIn(dir);
  o.Args = {"convert", "--to", "rom", "STARFOX.SMC"};
  PtySession session(o);
  ASSERT_TRUE(session.Started()) << session.Error();
  const std::optional<ExitStatus> status = session.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->Code, 0) << session.Dump();
  EXPECT_TRUE(dir.Exists("STARFOX.ROM"));
  // The whole bar was drawn at least once: 21 cells and "] 100%" take more than 40 bytes.
  EXPECT_GT(session.BytesRead(), 40u);
  // The bar is gone before the line telling what was written.
  const std::string told = "STARFOX.SMC -> STARFOX.ROM";
  EXPECT_EQ(TextAt(session.Screen(), 1, 1, 60), told + std::string(60 - told.size(), ' '))
      << session.Dump();
}

}  // namespace
}  // namespace vornis::e2e
