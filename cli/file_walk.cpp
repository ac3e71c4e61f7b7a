#include "cli/file_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/path_open.h"

namespace vornis {
namespace {

std::string Join(const std::string& dir, const std::string& name) {
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

// The kernel's own file systems (/proc, /sys and the like): their files are the kernel's
// state, sizes 0 or a page whatever they yield, some acting on being read; no image lives
// there. A walk passes over them unopened; a file named there is read like any other.
bool OnPseudoFileSystem(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

class Walk {
 public:
  Walk(const WalkOptions& options, const std::function<void(const WalkedFile&)>& visit)
      : options_(options), visit_(visit) {}

  // The folder at path, reached as at (a descriptor of it, or of the folder holding it, with
  // entry its name there): opened relative to that, never by its path again.
  void Folder(const std::string& path, const struct stat& st, int at, const char* entry) {
    // A bind mount can bring a folder back inside itself.
    for (const auto& [dev, ino] : ancestors_)
      if (dev == st.st_dev && ino == st.st_ino) return Fail(path, std::strerror(ELOOP));
    const int opened = ::openat(at, entry, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) return Fail(path, std::strerror(errno));
    struct stat now {};
    if (::fstat(opened, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      ::close(opened);
      return Fail(path, "changed while it was read");
    }
    DIR* dir = ::fdopendir(opened);
    if (dir == nullptr) {
      ::close(opened);
      return Fail(path, std::strerror(errno));
    }
    const bool pseudo = OnPseudoFileSystem(opened);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
      errno = 0;
    }
    const int readError = errno;
    const int fd = ::dirfd(dir);
    std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned
    ancestors_.emplace_back(st.st_dev, st.st_ino);
    for (const std::string& name : names) Entry(fd, Join(path, name), name, pseudo);
    ancestors_.pop_back();
    ::closedir(dir);
    if (readError != 0) Fail(path, std::strerror(readError));
  }

 private:
  // pseudo: the folder is on a pseudo file system, whose files are passed over.
  void Entry(int dirFd, const std::string& path, const std::string& name, bool pseudo) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return Fail(path, std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) {
      // A link is followed to a file only.
      if (::fstatat(dirFd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return;
    }
    if (S_ISDIR(st.st_mode)) {
      if (options_.Recursive && !Skipped(st)) Folder(path, st, dirFd, name.c_str());
      return;
    }
    if (S_ISREG(st.st_mode) && !pseudo) visit_(WalkedFile{path, false, {}, st});
  }

  bool Skipped(const struct stat& st) const {
    return options_.Skip && options_.Skip->first == st.st_dev && options_.Skip->second == st.st_ino;
  }

  void Fail(const std::string& path, std::string reason) {
    visit_(WalkedFile{path, false, std::move(reason), std::nullopt});
  }

  const WalkOptions& options_;
  const std::function<void(const WalkedFile&)>& visit_;
  std::vector<std::pair<dev_t, ino_t>> ancestors_;
};

}  // namespace

void WalkFiles(const std::vector<std::string>& names, const WalkOptions& options,
               const std::function<void(const WalkedFile&)>& visit) {
  for (const std::string& name : names) {
    // Every link on the way judged (OpenPath): a refused one is said here, for every command.
    const OpenedPath named = OpenPath(name, OpenAs::Looking);
    if (named.ForeignLink) {
      visit(WalkedFile{name, true, ForeignLinkReason, std::nullopt});
    } else if (!named) {
      visit(WalkedFile{name, true, {}, std::nullopt});
    } else if (!S_ISDIR(named.Stat.st_mode)) {
      visit(WalkedFile{name, true, {}, named.Stat});
    } else if (!options.Recursive && !options.NamedFolderFiles) {
      visit(WalkedFile{name, true, std::string(FolderNeedsRecursion), std::nullopt});
    } else {
      Walk(options, visit).Folder(name, named.Stat, named.Fd.Get(), ".");
    }
  }
}

}  // namespace vornis
