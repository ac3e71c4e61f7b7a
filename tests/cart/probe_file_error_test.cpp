#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "tests/cart/probe_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/unprivileged_user.h"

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

}  // namespace
}  // namespace vornis::test
