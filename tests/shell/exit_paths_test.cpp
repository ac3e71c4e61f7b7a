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
#include "ui/toolkit.h"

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

TEST(ExitPaths, CtrlBreakWhileASortLooksAtTheEntriesEndsItBeforeTheSort) {
  test::TempDir dir;
  // Enough entries for several threads; the size order reverses the name order.
  constexpr int Files = 6000;
  for (int i = 0; i < Files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d", i);
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(truncate(name, Files - i), 0);
  }
  test::ToolkitFixture tk;
  tk.Console.Push({'S', 's', 'a', 'o'});  // the sort dialog: Size, Ascending, OK
  // Typed as soon as the OK has been taken, while the entries are being looked at.
  bool typed = false;
  std::string firstRow;  // the list's first row at the last test for a key
  tk.Console.OnWait = [&] {
    firstRow = Toolkit::TheScreen().RowText(3);
    if (typed || tk.Console.Pending() != 0) return;
    tk.Console.PushTogether({KeyCtrlC});
    typed = true;
  };
  const test::ProgramRun r = test::RunProgramOn(tk.Console);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.finalText, "^C\n");
  // Still in name order when the Ctrl+C was seen: the sort never ran.
  EXPECT_NE(firstRow.find("f0000"), std::string::npos) << firstRow;
  EXPECT_EQ(firstRow.find("f5999"), std::string::npos) << firstRow;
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
