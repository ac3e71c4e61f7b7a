#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "tests/cart/probe_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/unprivileged_user.h"

// The reads of this test binary, made to fail where a test says: a read that reaches into
// [FailFrom, FailTo) fails with EIO, as a bad sector does. Off unless a test turns it on.
namespace {
long long FailFrom = -1, FailTo = -1;

bool Fails(std::size_t n, long long pos) {
  return FailFrom >= 0 && pos < FailTo && pos + static_cast<long long>(n) > FailFrom;
}
}  // namespace

extern "C" ssize_t pread(int fd, void* buf, std::size_t n, off_t pos) {
  if (Fails(n, pos)) {
    errno = EIO;
    return -1;
  }
  static const auto real =
      reinterpret_cast<ssize_t (*)(int, void*, std::size_t, off_t)>(::dlsym(RTLD_NEXT, "pread"));
  return real(fd, buf, n, pos);
}
extern "C" ssize_t pread64(int fd, void* buf, std::size_t n, off64_t pos) {
  if (Fails(n, pos)) {
    errno = EIO;
    return -1;
  }
  static const auto real = reinterpret_cast<ssize_t (*)(int, void*, std::size_t, off64_t)>(
      ::dlsym(RTLD_NEXT, "pread64"));
  return real(fd, buf, n, pos);
}

namespace vornis::test {
namespace {

using ProbeFileErrorTest = ProbeFixture;

// Permissions only bite an unprivileged user, so the probe runs in a child that gives up root.
// A read-only image is probed like any other; an unreadable one is a file error at the open,
// with the system's error, and the probe goes on to the next file.
TEST_F(ProbeFileErrorTest, AnUnreadableFileIsAFileErrorAtTheOpen) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file its user cannot read";
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  const FileEntry readOnly = WriteImage("READONLY.SMC", Small());
  const FileEntry locked = WriteImage("LOCKED.SMC", Small());
  ASSERT_EQ(::chmod("READONLY.SMC", 0444), 0);
  ASSERT_EQ(::chmod("LOCKED.SMC", 0600), 0);

  const ChildResult r = RunInChild([&] {
    if (!BecomeNobody()) ::_exit(ChildCannotRun);
    const ProbeResult read = ProbeImage(readOnly);
    std::printf("read-only: %s\n", read.IsImage() ? read.Info.RomName.str().c_str() : "-");
    const ProbeResult refused = ProbeImage(locked);
    std::printf("locked: %s errno %d site %d format %s\n",
                refused.Outcome == ProbeOutcome::FileError ? "file error" : "other", refused.Errno,
                refused.Site, refused.Info.FormatName.str().c_str());
    std::printf("again: %s\n", ProbeImage(readOnly).IsImage() ? "image" : "-");
  });
  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot drop to an unprivileged user";
  EXPECT_EQ(r.stdoutText, "read-only: VORNIS TEST CART\nlocked: file error errno " +
                              std::to_string(EACCES) +
                              " site 1 format Not an image\nagain: image\n");
  EXPECT_EQ(r.exitCode, 0);
}

// A read that fails is a file error at the site of that read, the number users report: 3 for
// the copier-header test's bytes, 4 for the cartridge header.
TEST_F(ProbeFileErrorTest, AReadThatFailsIsAFileErrorAtItsOwnSite) {
  const FileEntry image = WriteImage("GAME.SFC", Small());
  const struct {
    long long from, to;
    std::uint16_t site;
  } cases[] = {{17, 33, 3}, {0x7FC0, 0x8000, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.site);
    FailFrom = c.from;
    FailTo = c.to;
    const ProbeResult r = ProbeImage(image);
    FailFrom = FailTo = -1;
    EXPECT_EQ(r.Outcome, ProbeOutcome::FileError);
    EXPECT_EQ(r.Errno, EIO);
    EXPECT_EQ(r.Site, c.site);
  }
  EXPECT_TRUE(ProbeImage(image).IsImage());
}

}  // namespace
}  // namespace vornis::test
