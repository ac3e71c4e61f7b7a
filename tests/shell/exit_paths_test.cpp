// The ways the whole program ends other than Esc: Ctrl-Break while it waits for a key, and a
// file error inside the probe. Both restore the terminal before their final text.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "common/program_exit.h"
#include "shell/main_screen.h"
#include "tests/support/child_process.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

void RestoreSays() {
  std::fputs("[restored]", stdout);
}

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
    const auto r = test::RunInChild([&] {
      test::ToolkitFixture tk;
      SetTerminalRestoreHook(&RestoreSays);
      for (KeyCode k : keys) tk.Console.Push(k);
      RunProgram();
    });
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.stdoutText, "[restored]^C\n");
  }
}

TEST(ExitPaths, AFileErrorInTheProbeEndsWithTheReportAndItsCode) {
  test::TempDir dir;
  mkimage::WriteImage("SECRET.SMC", mkimage::ImageOfMbit(8, true));
  ASSERT_EQ(::chmod("SECRET.SMC", 0600), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const auto r = test::RunInChild([&] {
    if (::getuid() == 0 && !test::BecomeNobody()) ::_exit(test::ChildCannotRun);
    test::ToolkitFixture tk;
    SetTerminalRestoreHook(&RestoreSays);
    tk.Console.Push({KeyRight, KeyEnter});  // "..", then SECRET.SMC
    RunProgram();
  });
  if (r.exitCode == test::ChildCannotRun)
    GTEST_SKIP() << "cannot drop to an unprivileged user here";
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.stdoutText, "[restored]Runtime error 005 at 0002:0001.\n");
}

}  // namespace
}  // namespace vornis
