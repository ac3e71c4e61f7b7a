// Makes the large directories the benchmarks list: COUNT entries, all but a few of them empty
// files with distinct sizes, times and extensions (so that each sort order gives a different
// list), and three small cartridge images. Sizes are made with ftruncate, so the files take no
// disk space. With --realistic the names are shaped as a collection's are, and a few hundred
// of the entries are subdirectories. A directory already complete is left as it is; one left
// half made (the maker stopped) is completed, every file being made again.
//
// As fast as the file system lets it be: the files are made relative to one directory
// descriptor held open (no path walked per file), by several threads at once (creating in one
// directory is serialised by the kernel, but the size, the time and the close are not), and
// nothing is flushed. The stamp beside the directory is written last.
//
// Usage: vornis-bench-mkdir [--realistic] DIR COUNT

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/dir_names.h"
#include "tools/mkimage/image_builder.h"

namespace {

int Fail(const std::string& what, int error = errno) {
  std::fprintf(stderr, "vornis-bench-mkdir: %s: %s\n", what.c_str(), std::strerror(error));
  return 1;
}

// Files a thread takes at a time.
constexpr std::size_t Block = 256;

// Each thread makes the files of the blocks it takes, whole: created relative to the held
// directory, given their size and time, closed.
struct Maker {
  int DirFd = -1;
  bool Realistic = false;
  std::size_t Files = 0;
  std::atomic<std::size_t> Next{0};
  std::atomic<bool> Failed{false};
  std::mutex ErrorLock;
  std::string ErrorName;
  int Error = 0;

  bool MakeFile(std::size_t i, const char* name) const {
    const int fd = ::openat(DirFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const timespec times[2] = {{vornis::bench::FileTime(i, Files), 0},
                               {vornis::bench::FileTime(i, Files), 0}};
    bool ok = ::ftruncate(fd, vornis::bench::FileSize(i, Files)) == 0 && ::futimens(fd, times) == 0;
    const int error = errno;
    if (::close(fd) != 0)
      ok = false;
    else if (!ok)
      errno = error;
    return ok;
  }

  void Work() {
    while (!Failed.load(std::memory_order_relaxed)) {
      const std::size_t from = Next.fetch_add(Block);
      if (from >= Files) return;
      for (std::size_t i = from; i < std::min(Files, from + Block); ++i) {
        const std::string name =
            Realistic ? vornis::bench::RealisticName(i) : vornis::bench::FileName(i);
        if (MakeFile(i, name.c_str())) continue;
        const int error = errno;
        const std::lock_guard<std::mutex> lock(ErrorLock);
        if (!Failed.exchange(true)) {
          ErrorName = name;
          Error = error;
        }
        return;
      }
    }
  }
};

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
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return Fail(dir);

  const std::size_t dirs =
      realistic ? vornis::bench::RealisticDirCount(static_cast<std::size_t>(count)) : 0;
  for (std::size_t k = 0; k < dirs; ++k) {
    const std::string name = vornis::bench::RealisticDirName(k);
    if (::mkdirat(dirFd, name.c_str(), 0755) != 0 && errno != EEXIST) return Fail(dir + "/" + name);
  }

  Maker maker;
  maker.DirFd = dirFd;
  maker.Realistic = realistic;
  maker.Files = static_cast<std::size_t>(count - vornis::bench::ImageCount) - dirs;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = maker.Files < 4 * Block ? 1 : std::min<std::size_t>(cores, 4);
  std::vector<std::thread> pool;
  for (std::size_t w = 1; w < workers; ++w) {
    try {
      pool.emplace_back([&maker] { maker.Work(); });
    } catch (const std::system_error&) {
      break;  // the threads started and this one make them all
    }
  }
  maker.Work();
  for (std::thread& t : pool) t.join();
  if (maker.Failed) return Fail(dir + "/" + maker.ErrorName, maker.Error);

  for (int k = 0; k < vornis::bench::ImageCount; ++k) {
    const std::string path = dir + "/" + vornis::bench::ImageName(k);
    if (!vornis::mkimage::WriteImage(path, vornis::mkimage::ImageOfMbit(1, true)))
      return Fail(path);
  }
  ::close(dirFd);
  const int fd = ::open(stamp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::close(fd) != 0) return Fail(stamp);
  return 0;
}
