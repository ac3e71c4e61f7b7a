// Entries the user may not read or enter, tried as an unprivileged user (tests run as root,
// which no permission binds), and a directory removed while the browser lists it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/key_code.h"
#include "tests/robustness/robust_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::robust {
namespace {

namespace fs = std::filesystem;

// Runs the program as nobody on keys; the child prints the screen it ended on, unless the
// program ended first with its own final text.
test::ChildResult RunAsNobody(const std::vector<int>& keys) {
  return test::RunInChild([&] {
    if (!BecomeNobody()) ::_exit(ChildCannotRun);
    const ProgramRun r = RunKeys(keys);
    test::EndAsTheProgram(r);
    std::fputs(r.screen.Dump().c_str(), stdout);
  });
}

struct LockedCase {
  const char* what;
  const char* name;
  mode_t mode;
  bool dir;
  std::vector<int> keys;  // after the highlight is on the entry
  int exitCode;           // 0: still running, the screen holds expect
  std::string expect;     // a text on the final screen, or the final text
};

void PrintTo(const LockedCase& c, std::ostream* os) {
  *os << c.what;
}

class Locked : public ::testing::TestWithParam<LockedCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const LockedCase& c = GetParam();
    if (c.dir) {
      ASSERT_EQ(::mkdir(c.name, 0755), 0);
      ASSERT_TRUE(
          mkimage::WriteImage(std::string(c.name) + "/GAME.SMC", mkimage::ImageOfMbit(1, true)));
    } else if (std::string(c.name) == "PIPE.SMC") {
      ASSERT_EQ(::mkfifo(c.name, 0600), 0);
    } else {
      ASSERT_TRUE(mkimage::WriteImage(c.name, mkimage::ImageOfMbit(1, true)));
    }
    ASSERT_EQ(::chmod(c.name, c.mode), 0);
  }
  test::TempDir dir;
};

TEST_P(Locked, EndsInADesignedOutcome) {
  const LockedCase& c = GetParam();
  std::vector<int> keys = {KeyRight};
  keys.insert(keys.end(), c.keys.begin(), c.keys.end());
  const test::ChildResult r = RunAsNobody(keys);
  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(r.exitCode, c.exitCode) << r.stdoutText;
  if (c.exitCode == 0) {
    EXPECT_NE(r.stdoutText.find(c.expect), std::string::npos) << r.stdoutText;
  } else {
    EXPECT_EQ(r.stdoutText, c.expect);
  }
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

const LockedCase LockedCases[] = {
    // Enter cannot go in, so it ends browsing and the window shows what the entry is.
    {"directory without read or search: info",
     "LOCKED",
     0000,
     true,
     {KeyEnter},
     0,
     " File Format: Not an image"},
    {"directory without read or search: C", "LOCKED", 0000, true, {'C'}, 0, " Convert Error: "},
    // Search only: it can be entered but not listed; the message line says so and ".." leads
    // back out.
    {"directory without read: entered",
     "NOREAD",
     0111,
     true,
     {KeyEnter},
     0,
     "Cannot read this directory: Permission denied"},
    {"directory without read: and back out",
     "NOREAD",
     0111,
     true,
     {KeyEnter, KeyRight, KeyEnter},
     0,
     "NOREAD/"},
    // Read only: listed, but nothing in it can be opened.
    {"directory without search",
     "NOSEARCH",
     0444,
     true,
     {KeyEnter},
     0,
     " File Format: Not an image"},
    {"file without read permission: info",
     "SECRET.SMC",
     0200,
     false,
     {KeyEnter},
     5,
     "Runtime error 005 at 0002:0001.\n"},
    {"file without read permission: C",
     "SECRET.SMC",
     0200,
     false,
     {'C'},
     5,
     "Runtime error 005 at 0002:0001.\n"},
    {"FIFO without read permission",
     "PIPE.SMC",
     0200,
     false,
     {KeyEnter},
     0,
     " File Format: Not an image"},
};

INSTANTIATE_TEST_SUITE_P(, Locked, ::testing::ValuesIn(LockedCases),
                         [](const ::testing::TestParamInfo<LockedCase>& p) {
                           return CaseName(p.param.what);
                         });

// The directory goes (with what it held) while its list is on the screen: the entries it
// listed are said to be gone, and the user can still leave it.
TEST(RemovedDirectory, ListedEntriesAreGoneAndDotDotLeadsOut) {
  test::TempDir dir;
  ASSERT_EQ(::mkdir("SUB", 0755), 0);
  ASSERT_TRUE(mkimage::WriteImage("SUB/GAME.SMC", mkimage::ImageOfMbit(1, true)));
  const fs::path sub = dir.Path() / "SUB";

  struct Step {
    std::vector<int> keys;  // after entering SUB and its removal
    std::string expect;
  };
  const Step steps[] = {
      {{KeyRight, KeyEnter}, "GAME.SMC is no longer there (Ctrl+R reads the folder again)"},
      {{KeyRight, 'C'}, " File Gone: "},
      // The directory read again: the way back up must still be there.
      {{KeyRight, 'C', KeyEnter, KeyCtrlR}, "../"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.expect);
    fs::create_directory(sub);
    ASSERT_TRUE(mkimage::WriteImage((sub / "GAME.SMC").string(), mkimage::ImageOfMbit(1, true)));
    HookedToolkit tk;
    tk.Console.Push({KeyRight, KeyEnter});  // into SUB
    for (int k : step.keys) tk.Console.Push(k);
    tk.Console.OnWait = [&] {
      std::error_code ec;
      if (fs::current_path(ec) == sub) fs::remove_all(sub, ec);
    };
    const ProgramRun r = RunProgramOn(tk.Console);
    EXPECT_NE(r.screen.Dump().find(step.expect), std::string::npos) << r.screen.Dump();
    fs::current_path(dir.Path());
  }
}

}  // namespace
}  // namespace vornis::robust
