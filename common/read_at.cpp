#include "common/read_at.h"

#include <unistd.h>

#include <cerrno>

namespace vornis {

ssize_t ReadAt(int fd, std::uint8_t* buf, std::size_t n, std::int64_t pos) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r =
        ::pread(fd, buf + got, n - got, static_cast<off_t>(pos + static_cast<std::int64_t>(got)));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace vornis
