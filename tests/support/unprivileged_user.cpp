#include "tests/support/unprivileged_user.h"

#include <grp.h>
#include <unistd.h>

namespace vornis::test {

bool BecomeUser(uid_t uid) {
  if (::geteuid() != 0) return false;
  // The supplementary groups go first: root's would otherwise stay with the new user.
  const gid_t gid = static_cast<gid_t>(uid);
  return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
         ::geteuid() == uid && ::getegid() == gid;
}

}  // namespace vornis::test
