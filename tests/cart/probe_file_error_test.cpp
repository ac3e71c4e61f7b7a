#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "tests/cart/probe_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/unprivileged_user.h"

namespace vornis::test {
namespace {

using ProbeFileErrorTest = ProbeFixture;

// Permissions only bite an unprivileged user, so the probe runs in a child that gives up root.
// A read-only image is probed like any other; an unreadable one ends the program with the
// file-error report on standard output and the DOS code as exit code.
TEST_F(ProbeFileErrorTest, AnUnreadableFileEndsTheProgramWithAccessDenied) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file its user cannot read";
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  const FileEntry readOnly = WriteImage("READONLY.SMC", Small());
  const FileEntry locked = WriteImage("LOCKED.SMC", Small());
  ASSERT_EQ(::chmod("READONLY.SMC", 0444), 0);
  ASSERT_EQ(::chmod("LOCKED.SMC", 0600), 0);

  const ChildResult r = RunInChild([&] {
    if (!BecomeNobody()) ::_exit(ChildCannotRun);
    std::printf("read-only: %s\n", ProbeImage(readOnly) ? CartInfo.RomName.str().c_str() : "-");
    ProbeImage(locked);
    std::printf("not reached\n");
  });
  if (r.exitCode == ChildCannotRun) GTEST_SKIP() << "cannot drop to an unprivileged user";
  EXPECT_EQ(r.stdoutText, "read-only: VORNIS TEST CART\nRuntime error 005 at 0002:0001.\n");
  EXPECT_EQ(r.exitCode, 5);
}

}  // namespace
}  // namespace vornis::test
