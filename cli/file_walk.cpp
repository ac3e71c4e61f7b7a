#include "cli/file_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vornis {
namespace {

std::string Join(const std::string& dir, const std::string& name) {
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

class Walk {
 public:
  Walk(const WalkOptions& options, const std::function<void(const WalkedFile&)>& visit)
      : options_(options), visit_(visit) {}

  void Folder(const std::string& path, const struct stat& st) {
    // A bind mount can bring a folder back inside itself.
    for (const auto& [dev, ino] : ancestors_)
      if (dev == st.st_dev && ino == st.st_ino) return Fail(path, std::strerror(ELOOP));
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return Fail(path, std::strerror(errno));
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
    for (const std::string& name : names) Entry(fd, Join(path, name), name);
    ancestors_.pop_back();
    ::closedir(dir);
    if (readError != 0) Fail(path, std::strerror(readError));
  }

 private:
  void Entry(int dirFd, const std::string& path, const std::string& name) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return Fail(path, std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) {
      // A link is followed to a file only.
      if (::fstatat(dirFd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return;
    }
    if (S_ISDIR(st.st_mode)) {
      if (!Skipped(st)) Folder(path, st);
      return;
    }
    if (S_ISREG(st.st_mode)) visit_(WalkedFile{path, false, {}, st});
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
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
      visit(WalkedFile{name, true, {}, std::nullopt});
    } else if (!S_ISDIR(st.st_mode)) {
      visit(WalkedFile{name, true, {}, st});
    } else if (!options.Recursive) {
      visit(WalkedFile{name, true, std::string(FolderNeedsRecursion), std::nullopt});
    } else {
      Walk(options, visit).Folder(name, st);
    }
  }
}

}  // namespace vornis
