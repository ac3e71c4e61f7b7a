#include "archive/regular_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace vornis {

UniqueFd OpenRegularFile(const std::string& path, struct stat& opened, std::string& error) {
  error.clear();
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    error = std::strerror(errno);
    return UniqueFd();
  }
  if (!S_ISREG(named.st_mode)) return UniqueFd();
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = std::strerror(errno);
    return UniqueFd();
  }
  UniqueFd file(fd);
  if (::fstat(file.Get(), &opened) != 0) {
    error = std::strerror(errno);
    return UniqueFd();
  }
  // The name may have led elsewhere in between.
  if (!S_ISREG(opened.st_mode)) return UniqueFd();
  return file;
}

}  // namespace vornis
