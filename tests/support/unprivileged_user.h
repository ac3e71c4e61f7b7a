#pragma once
// Dropping root for good, for tests that need permission bits to hold (root may read and write
// anywhere) and for running the program as another user.

#include <sys/types.h>

namespace vornis::test {

// The unprivileged user (and group) the tests drop to.
constexpr uid_t Nobody = 65534;

// Becomes user uid with the group of the same number and no supplementary groups, for good.
// False when that fails, also when the process is not root. Only async-signal-safe calls, so it
// may run between fork and exec.
bool BecomeUser(uid_t uid);
inline bool BecomeNobody() {
  return BecomeUser(Nobody);
}

}  // namespace vornis::test
