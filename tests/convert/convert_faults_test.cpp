// Faults that end the program: each conversion runs in a child, which the file error report
// ends with its error number.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cart/cart_info.h"
#include "convert/convert_image.h"
#include "tests/convert/convert_fixture.h"
#include "tests/support/child_process.h"

namespace vornis::convert_test {
namespace {

constexpr std::int64_t Mbit = 131072;

// A file size limit makes a write store fewer bytes and then fail: a full disk, as far as the
// copy can tell. The header is written alone, so a limit below it fails at its own site.
TEST_F(ConvertTest, AShortWriteIsError101AndLeavesTheOldTargetAlone) {
  struct Case {
    rlim_t limit;
    const char* report;
  };
  const Case cases[] = {
      {64 * 1024, "Runtime error 101 at 0003:0008.\n"},
      {100, "Runtime error 101 at 0003:0006.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const Bytes original = Image("GAME.MGD", mkimage::ImageOfMbit(1, false));
    const Bytes oldTarget(30000, 0xAB);
    ASSERT_TRUE(mkimage::WriteFile("GAME.SMC", oldTarget));
    CartInfo.RomSizeMbit = 1;

    const test::ChildResult r = test::RunInChild([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(ChildCannotRun);
      ConvertImage("GAME.MGD", FormatMultiGameDoctor, FormatSuperMagicom);
    });

    EXPECT_EQ(r.exitCode, 101);
    EXPECT_EQ(r.stdoutText, c.report);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"GAME.MGD", "GAME.SMC"}));
    EXPECT_EQ(ReadBytes("GAME.SMC"), oldTarget);
    EXPECT_EQ(ReadBytes("GAME.MGD"), original);
  }
}

TEST_F(ConvertTest, ASourceThatIsGoneOrNotAFileIsReportedAndNothingWritten) {
  // A FIFO in the image's place must neither hang the open nor be copied.
  ASSERT_EQ(::mkfifo("PIPE.SMC", 0644), 0);
  struct Case {
    const char* source;
    const char* report;
    int code;
  };
  const Case cases[] = {
      {"GONE.SMC", "Runtime error 002 at 0003:0001.\n", 2},
      {"PIPE.SMC", "Runtime error 005 at 0003:0002.\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const test::ChildResult r = test::RunInChild(
        [&] { ConvertImage(c.source, FormatSuperMagicom, FormatMultiGameDoctor); });
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.stdoutText, c.report);
    EXPECT_EQ(Entries(), std::vector<std::string>{"PIPE.SMC"});
  }
}

TEST_F(ConvertTest, ADirectoryWithoutWritePermissionIsError005) {
  const Bytes original = Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
  ASSERT_EQ(::chmod(".", 0555), 0);

  const test::ChildResult r = test::RunInChild([] {
    // Permissions bind only an unprivileged user.
    if (::geteuid() == 0 && !test::BecomeNobody()) ::_exit(ChildCannotRun);
    if (::access(".", W_OK) == 0) ::_exit(ChildCannotRun);
    ConvertImage("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor);
  });

  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot run as a user the directory binds";
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.stdoutText, "Runtime error 005 at 0003:0004.\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"GAME.SMC"});
  EXPECT_EQ(ReadBytes("GAME.SMC"), original);
}

}  // namespace
}  // namespace vornis::convert_test
