// The ways the whole program ends other than Esc: Ctrl-Break while it waits for a key, and a
// file error inside the probe. Each hands main its final text and exit code, without a fork
// where no other user is needed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

TEST(ExitPaths, CtrlBreakWhileWaitingEndsWith255AndCaretC) {
  test::TempDir dir;
  mkimage::WriteImage("GAME.SMC", mkimage::ImageOfMbit(8, true));
  const std::vector<std::vector<KeyCode>> scripts = {
      {KeyCtrlC},                      // on the main screen
      {KeyRight, KeyEnter, KeyCtrlC},  // in the information window
      {KeyRight, 'C', KeyCtrlC},       // in the conversion dialog
      {'S', KeyCtrlC},                 // in the sort dialog
  };
  for (const auto& keys : scripts) {
    test::ToolkitFixture tk;
    for (KeyCode k : keys) tk.Console.Push(k);
    const test::ProgramRun r = test::RunProgramOn(tk.Console);
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.finalText, "^C\n");
  }
}

TEST(ExitPaths, AFileErrorInTheProbeEndsWithTheReportAndItsCode) {
  test::TempDir dir;
  mkimage::WriteImage("SECRET.SMC", mkimage::ImageOfMbit(8, true));
  ASSERT_EQ(::chmod("SECRET.SMC", 0600), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::vector<std::vector<KeyCode>> scripts = {
      {KeyRight, KeyEnter},  // "..", then SECRET.SMC: the information window
      {KeyRight, 'C'},       // the conversion command
  };
  for (const auto& keys : scripts) {
    const auto r = test::RunInChild([&] {
      if (::getuid() == 0 && !test::BecomeNobody()) ::_exit(test::ChildCannotRun);
      test::ToolkitFixture tk;
      for (KeyCode k : keys) tk.Console.Push(k);
      test::EndAsTheProgram(test::RunProgramOn(tk.Console));
      std::printf("still running");
    });
    if (r.exitCode == test::ChildCannotRun)
      GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.stdoutText, "Runtime error 005 at 0002:0001.\n");
  }
}

}  // namespace
}  // namespace vornis
