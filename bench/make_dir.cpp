// Makes the large directories the benchmarks list: COUNT entries, all but a few of them empty
// files with distinct sizes, times and extensions (so that each sort order gives a different
// list), and three small cartridge images. Sizes are made with ftruncate, so the files take no
// disk space. With --realistic the names are shaped as a collection's are, and a few hundred
// of the entries are subdirectories. A directory already complete is left as it is.
//
// Usage: vornis-bench-mkdir [--realistic] DIR COUNT

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/dir_names.h"
#include "tools/mkimage/image_builder.h"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "vornis-bench-mkdir: %s: %s\n", what.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool realistic = argc == 4 && std::strcmp(argv[1], "--realistic") == 0;
  if (realistic) ++argv, --argc;
  if (argc != 3) {
    std::fputs("usage: vornis-bench-mkdir [--realistic] DIR COUNT\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  char* end = nullptr;
  const long count = std::strtol(argv[2], &end, 10);
  if (!end || *end != '\0' || count < vornis::bench::ImageCount + 1 || count > 10'000'000) {
    std::fputs("vornis-bench-mkdir: COUNT must be a number of entries above 3\n", stderr);
    return 2;
  }
  // Beside the directory, not in it, so the listing holds exactly COUNT entries.
  const std::string stamp = dir + ".complete";
  struct stat st {};
  if (::stat(stamp.c_str(), &st) == 0) return 0;
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return Fail(dir);

  const std::size_t dirs =
      realistic ? vornis::bench::RealisticDirCount(static_cast<std::size_t>(count)) : 0;
  for (std::size_t k = 0; k < dirs; ++k) {
    const std::string path = dir + "/" + vornis::bench::RealisticDirName(k);
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return Fail(path);
  }
  const auto files = static_cast<std::size_t>(count - vornis::bench::ImageCount) - dirs;
  for (std::size_t i = 0; i < files; ++i) {
    const std::string path =
        dir + "/" + (realistic ? vornis::bench::RealisticName(i) : vornis::bench::FileName(i));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(path);
    if (::ftruncate(fd, vornis::bench::FileSize(i, files)) != 0) return Fail(path);
    const timespec times[2] = {{vornis::bench::FileTime(i, files), 0},
                               {vornis::bench::FileTime(i, files), 0}};
    if (::futimens(fd, times) != 0) return Fail(path);
    if (::close(fd) != 0) return Fail(path);
  }
  for (int k = 0; k < vornis::bench::ImageCount; ++k) {
    const std::string path = dir + "/" + vornis::bench::ImageName(k);
    if (!vornis::mkimage::WriteImage(path, vornis::mkimage::ImageOfMbit(1, true)))
      return Fail(path);
  }
  const int fd = ::open(stamp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::close(fd) != 0) return Fail(stamp);
  return 0;
}
