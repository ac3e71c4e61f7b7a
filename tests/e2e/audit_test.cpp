// `vornis audit` in a terminal: its progress line on standard error, taken off before the
// report, and Ctrl+C, which stops it between two files with the report of what was read.
#include "tests/e2e/scenario.h"

#include "tests/support/dat_writer.h"

namespace vornis::e2e {
namespace {

using E2eAudit = Scenario;

std::string DatOfNothing() {
  return test::LogiqxDat({{"Nothing", {{4096, "12345678", std::string(40, 'a')}}}});
}

TEST_F(E2eAudit, ProgressShowsOnATerminalAndIsTakenOffBeforeTheReport) {
  ASSERT_TRUE(dir.AddFile("none.dat", DatOfNothing()));
  std::uint64_t bytes[2] = {};
  for (const bool quiet : {false, true}) {
    SessionOptions o = VornisIn(dir);
    o.Args = {"audit", "--dat", "none.dat", "STARFOX.SMC"};
    if (quiet) o.Args.insert(o.Args.begin() + 1, "--quiet");
    PtySession session(o);
    ASSERT_TRUE(session.Started()) << session.Error();
    const std::optional<ExitStatus> status = session.WaitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->Code, 0) << session.Dump();
    const std::string told = "Test: 0 of 1 (0.0 %), 0 bad dumps, 1 unknown file";
    EXPECT_EQ(TextAt(session.Screen(), 1, 1, 60), told + std::string(60 - told.size(), ' '))
        << session.Dump();
    bytes[quiet] = session.BytesRead();
  }
  // "0 of 1 files, 0.0 of 1.0 MiB, STARFOX.SMC", drawn and taken off again.
  EXPECT_GT(bytes[0], bytes[1] + 40) << "no progress line was drawn";
}

TEST_F(E2eAudit, CtrlCStopsBetweenFilesWithAPartialReport) {
  ASSERT_TRUE(dir.AddFile("none.dat", DatOfNothing()));
  ASSERT_TRUE(dir.AddDir("many"));
  mkimage::ImageRecipe recipe = mkimage::RealImage(CartMapping::LoROM, 16, false);
  recipe.Sparse = true;
  for (int i = 0; i < 1500; ++i)
    ASSERT_TRUE(dir.AddImage("many/" + std::to_string(1000 + i) + ".sfc", recipe));
  SessionOptions o = VornisIn(dir);
  o.Args = {"audit", "--dat", "none.dat", "--json", "-r", "many"};
  o.Cols = 200;
  o.Rows = 60;
  PtySession session(o);
  ASSERT_TRUE(session.Started()) << session.Error();
  ASSERT_TRUE(session.WaitFor([](const TerminalScreen& t) {
    return t.Dump().find(" of 1,500 files") != std::string::npos;
  })) << Explain(session, "the progress line");
  session.Ctrl('c');
  const std::optional<ExitStatus> status = session.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->Exited) << "ended by a signal";
  EXPECT_EQ(status->Code, 130) << session.Dump();
  const std::string screen = session.Dump();
  EXPECT_NE(screen.find("\"partial\": true"), std::string::npos) << screen;
  EXPECT_NE(screen.find("vornis: audit stopped"), std::string::npos) << screen;
}

}  // namespace
}  // namespace vornis::e2e
