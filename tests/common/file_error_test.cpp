#include "common/file_error.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/program_exit.h"
#include "tests/support/child_process.h"

namespace vornis::test {
namespace {

TEST(FileErrorTest, ReportTextIsThreeDigitsAndTwoHexGroups) {
  struct Case {
    int error;
    CallSite site;
    const char* text;
  } cases[] = {
      {2, {SiteProbe, 1}, "Runtime error 002 at 0002:0001.\n"},
      {5, {SiteShell, 0x0A}, "Runtime error 005 at 0001:000A.\n"},
      {100, {SiteConverter, 0xBEEF}, "Runtime error 100 at 0003:BEEF.\n"},
      {162, {SiteToolkit, 0xFFFF}, "Runtime error 162 at 0004:FFFF.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatRuntimeError(c.error, c.site), c.text);
}

TEST(FileErrorTest, ErrnoBecomesTheDosErrorNumber) {
  struct Case {
    int err;
    int dos;
  } cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {ELOOP, 3},   {EMFILE, 4},  {ENFILE, 4},   {EACCES, 5},
      {EPERM, 5},   {EISDIR, 5},  {EBADF, 103}, {EROFS, 150}, {ENOSPC, 101}, {EDQUOT, 101},
      {EFBIG, 101}, {EIO, 162},   {EINVAL, 5},  {EAGAIN, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err), c.dos) << std::strerror(c.err);
}

// The ending a file error calls for: its report as the final text and its number as the exit
// code. The final step removes the registered temporary file, then prints.
TEST(FileErrorTest, TheEndingCarriesTheReportAndFinishingRemovesTheTemporaryFile) {
  const ProgramEnd end = FileErrorEnd(DosErrorFromErrno(ENOSPC), CallSite{SiteConverter, 2});
  EXPECT_EQ(end.Code, 101);
  EXPECT_EQ(end.FinalText, "Runtime error 101 at 0003:0002.\n");

  std::string path = (std::filesystem::temp_directory_path() / "vornis-tmp-XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  ASSERT_GE(fd, 0);
  ::close(fd);
  const ChildResult r = RunInChild([&] {
    if (!RegisterTempFile(path)) ::_exit(ChildCannotRun);
    std::fputs("before ", stdout);
    std::exit(FinishProgram(end));
  });
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_EQ(r.stdoutText, "before Runtime error 101 at 0003:0002.\n");
  EXPECT_FALSE(std::filesystem::exists(path));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vornis::test
