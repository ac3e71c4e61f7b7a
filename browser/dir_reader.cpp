#include "browser/dir_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "common/file_identity.h"
#include "common/posix_io.h"

namespace vornis {
namespace {

bool AllNames(std::string_view mask) {
  return mask.empty() || mask == "*" || mask == "*.*";
}

bool MatchesMask(const std::string& mask, const char* name) {
  return mask.empty() || fnmatch(mask.c_str(), name, 0) == 0;
}

// What the directory entry says the name is, or nothing when it does not say (or says it is
// a symbolic link, which counts as what it leads to).
std::optional<std::uint8_t> AttrOfType(unsigned char type, const char* name) {
  std::uint8_t attr = 0;
  switch (type) {
    case DT_DIR:
      attr = AttrDirectory;
      break;
    case DT_REG:
      attr = AttrArchive;
      break;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      attr = AttrSystem;
      break;
    default:
      return std::nullopt;
  }
  if (name[0] == '.') attr |= AttrHidden;
  return attr;
}

bool IsRoot(int dirFd) {
  struct stat self {
  }, parent{};
  if (fstatat(dirFd, ".", &self, 0) != 0 || fstatat(dirFd, "..", &parent, 0) != 0) return false;
  return SameFile(self, parent);
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

DirListing ReadDirectory(std::string_view mask, int attrMask) {
  DirListing out;
  const std::string pattern = AllNames(mask) ? std::string() : std::string(mask);
  UniqueFd owned(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int fd = owned.Get();
  if (!owned) {
    out.Error = errno;
    // A directory one may enter but not read still has a way back out.
    if (!IsRoot(AT_FDCWD)) {
      out.Entries.Add("..", DescribeEntry(AT_FDCWD, "..", Identity::OfThisProcess(AT_FDCWD)));
    }
    return out;
  }
  const Identity me = Identity::OfThisProcess(fd);
  // The reading has a descriptor of its own; the table keeps fd for looking at entries later.
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(::fcntl(fd, F_DUPFD_CLOEXEC, 0)));
  if (!dir) {
    out.Error = errno;
    return out;
  }
  const std::uint8_t hidden =
      static_cast<std::uint8_t>((AttrHidden | AttrSystem | AttrDirectory) & ~attrMask);

  // The parent and the subdirectories are kept apart while reading and put before the rest at
  // the end, so the names stay in the order of reading in either group and nothing is moved
  // but the few directories' places.
  out.Entries = EntryTable(owned.Release(), me);
  EntryTable& files = out.Entries;
  // The directories' table has a descriptor of its own, so that it can stand alone (below).
  const int dirsFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (dirsFd < 0) {
    out.Error = errno;
    return out;
  }
  EntryTable dirs(dirsFd, me);
  // A directory removed while it is listed reads as empty, ".." included, yet its parent can
  // still be reached: the way out is listed whatever readdir returns.
  if (!IsRoot(fd)) {
    const EntryStat up = DescribeEntry(fd, "..", me);
    if ((up.Attr & hidden) == 0) dirs.Add("..", up);
  }
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir.get());
    if (!d) {
      out.Error = errno;
      break;
    }
    const char* name = d->d_name;
    if (name[0] == '.' && name[1] == '\0') continue;
    if (name[0] == '.' && name[1] == '.' && name[2] == '\0') continue;  // listed first above
    const std::optional<std::uint8_t> told = AttrOfType(d->d_type, name);
    std::optional<EntryStat> looked;
    if (!told) looked = DescribeEntry(fd, name, me);
    const std::uint8_t attr = told ? *told : looked->Attr;
    if ((attr & hidden) != 0) continue;
    const bool isDir = (attr & AttrDirectory) != 0;
    if (!isDir && !MatchesMask(pattern, name)) continue;
    EntryTable& group = isDir ? dirs : files;
    if (!(looked ? group.Add(name, *looked) : group.Add(name, attr))) {
      out.Error = EOVERFLOW;  // more names than one listing can hold
      break;
    }
  }
  // The parent, the subdirectories, the rest: each group in the order of reading. Two groups
  // too large to be one listing keep the way on: the directories alone.
  if (!files.Prepend(std::move(dirs))) {
    out.Error = EOVERFLOW;
    out.Entries = std::move(dirs);
  }
  return out;
}

std::string CurrentSearchPath(std::string_view mask) {
  std::string path;
  if (char* cwd = getcwd(nullptr, 0)) {
    path = cwd;
    std::free(cwd);
  } else {
    path = ".";  // the directory is gone or its path too long to name
  }
  if (path.empty() || path.back() != '/') path += '/';
  path += AllNames(mask) ? std::string_view("*") : mask;
  return path;
}

}  // namespace vornis
