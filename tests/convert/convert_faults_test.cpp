// File errors: the engine reports them and leaves every real name as it was. Cases that need
// a limit or another user run in a child, which prints the result.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "tests/convert/convert_fixture.h"

namespace vornis::convert_test {
namespace {

// In a child: "error NNN at OOOO", or "written".
void PrintResult(const ConvertResult& r) {
  if (r.Outcome == ConvertOutcome::FileError) {
    std::printf("error %03d at %04X", r.DosError, r.Site);
  } else {
    std::printf(r.Outcome == ConvertOutcome::Written ? "written" : "refused");
  }
}

// A file size limit makes a write store fewer bytes and then fail: a full disk, as far as the
// copy can tell. The header is written alone, so a limit below it fails at its own site.
TEST_F(ConvertTest, AShortWriteIsError101AndLeavesTheOldTargetAlone) {
  struct Case {
    rlim_t limit;
    const char* report;
  };
  const Case cases[] = {{64 * 1024, "error 101 at 0008"}, {100, "error 101 at 0006"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const Bytes original = Image("GAME.MGD", mkimage::ImageOfMbit(1, false));
    const Bytes oldTarget(30000, 0xAB);
    ASSERT_TRUE(mkimage::WriteFile("GAME.SMC", oldTarget));

    const test::ChildResult r = test::RunInChild([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(ChildCannotRun);
      PrintResult(Convert(Request("GAME.MGD", FormatMultiGameDoctor, FormatSuperMagicom)));
    });

    EXPECT_EQ(r.stdoutText, c.report);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"GAME.MGD", "GAME.SMC"}));
    EXPECT_EQ(ReadBytes("GAME.SMC"), oldTarget);
    EXPECT_EQ(ReadBytes("GAME.MGD"), original);
  }
}

TEST_F(ConvertTest, ASourceThatIsGoneIsError002) {
  Image("GONE.SMC", mkimage::ImageOfMbit(1, true));
  const ConvertRequest request = Request("GONE.SMC", FormatSuperMagicom, FormatMultiGameDoctor);
  std::filesystem::remove("GONE.SMC");

  const ConvertResult r = Convert(request);

  EXPECT_EQ(r.Outcome, ConvertOutcome::FileError);
  EXPECT_EQ(r.DosError, 2);
  EXPECT_EQ(r.Site, SiteOpenSource);
  EXPECT_EQ(Entries(), std::vector<std::string>{});
}

// The rename that puts the copy in place fails (a directory with files holds the target's
// name): the copy, by then named, goes again and the directory stays as it was.
TEST_F(ConvertTest, ARenameThatFailsLeavesNoTemporaryFile) {
  Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
  std::filesystem::create_directory("GAME.MGD");
  ASSERT_TRUE(mkimage::WriteFile("GAME.MGD/KEEP", Bytes(10, 1)));

  const ConvertResult r = Convert(Request("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor));

  EXPECT_EQ(r.Outcome, ConvertOutcome::FileError);
  EXPECT_EQ(r.Site, SiteCommitTarget);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GAME.MGD", "GAME.SMC"}));
  EXPECT_EQ(ReadBytes("GAME.MGD/KEEP"), Bytes(10, 1));
}

// Permissions bind only an unprivileged user.
TEST_F(ConvertTest, WhatTheUserMayNotWriteIsError005) {
  struct Case {
    const char* label;
    bool readOnlyDirectory;  // else a read-only file at the target's name
    const char* report;
  };
  const Case cases[] = {
      {"directory", true, "error 005 at 0004"},
      {"target file", false, "error 005 at 0004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes original = Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
    const Bytes oldTarget(30000, 0xAB);
    if (!c.readOnlyDirectory) {
      ASSERT_TRUE(mkimage::WriteFile("GAME.MGD", oldTarget));
      ASSERT_EQ(::chmod("GAME.MGD", 0444), 0);
    }
    ASSERT_EQ(::chmod(".", c.readOnlyDirectory ? 0555 : 0777), 0);
    const ConvertRequest request = Request("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor);

    const test::ChildResult r = test::RunInChild([&] {
      if (::geteuid() == 0 && !test::BecomeNobody()) ::_exit(ChildCannotRun);
      if (::access(c.readOnlyDirectory ? "." : "GAME.MGD", W_OK) == 0) ::_exit(ChildCannotRun);
      PrintResult(Convert(request));
    });

    ASSERT_EQ(::chmod(".", 0755), 0);
    if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot run as a user permissions bind";
    EXPECT_EQ(r.stdoutText, c.report);
    EXPECT_EQ(ReadBytes("GAME.SMC"), original);
    if (c.readOnlyDirectory) {
      EXPECT_EQ(Entries(), std::vector<std::string>{"GAME.SMC"});
    } else {
      EXPECT_EQ(Entries(), (std::vector<std::string>{"GAME.MGD", "GAME.SMC"}));
      EXPECT_EQ(ReadBytes("GAME.MGD"), oldTarget);
    }
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
}

// The name came to lead to another file, one the user may not even open: it is refused as not
// the file probed, never opened, so the user sees no access error for a file never chosen. The
// probed file itself, made unreadable, is the access error at the open.
TEST_F(ConvertTest, ASwappedInSourceTheUserCannotOpenIsRefusedNotOpened) {
  struct Case {
    const char* label;
    bool swapped;
    const char* report;
  };
  const Case cases[] = {
      {"another file in its place", true, "refused"},
      {"the probed file made unreadable", false, "error 005 at 0001"},
  };
  ASSERT_EQ(::chmod(".", 0777), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
    const ConvertRequest request = Request("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor);
    if (c.swapped) {
      ASSERT_TRUE(mkimage::WriteImage("OTHER", mkimage::ImageOfMbit(1, true)));
      std::filesystem::rename("OTHER", "GAME.SMC");
    }
    ASSERT_EQ(::chmod("GAME.SMC", 0000), 0);

    const test::ChildResult r = test::RunInChild([&] {
      if (::geteuid() == 0 && !test::BecomeNobody()) ::_exit(ChildCannotRun);
      if (::access("GAME.SMC", R_OK) == 0) ::_exit(ChildCannotRun);
      PrintResult(Convert(request));
    });

    if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot run as a user permissions bind";
    EXPECT_EQ(r.stdoutText, c.report);
    EXPECT_EQ(Entries(), std::vector<std::string>{"GAME.SMC"});
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
  ASSERT_EQ(::chmod(".", 0755), 0);
}

}  // namespace
}  // namespace vornis::convert_test
