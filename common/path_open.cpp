#include "common/path_open.h"

#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#include "common/file_identity.h"

namespace vornis {
namespace {

// As many links as the kernel's own walk follows before it says ELOOP. A part whose file is
// swapped between its look and its open is looked at again, and counts as one too.
constexpr int MaxLinks = 40;

int OpenAt(int dir, const char* name, int flags) {
  for (;;) {
    const int fd = ::openat(dir, name, flags | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// The kernel's walk of a path holding no link, or -1 with errno (ELOOP: it holds one).
int OpenNoLinks(int dir, const std::string& path, int flags) {
  open_how how{};
  how.flags = static_cast<__u64>(static_cast<unsigned>(flags | O_CLOEXEC));
  how.resolve = RESOLVE_NO_SYMLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, dir, path.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EINTR) return static_cast<int>(fd);
  }
}

// Errors of openat2 that say only that it could not walk this path alone (a link on the way),
// or cannot walk at all here (an older kernel, a filter that forbids the call).
bool KernelWalkUnavailable(int err) {
  return err == ELOOP || err == ENOSYS || err == EPERM || err == EINVAL || err == E2BIG ||
         err == EAGAIN || err == EXDEV;
}

// The parts of a path: no empty ones, no ".". A path that names its start (".", "/") is one
// part, ".": the start itself, opened like any other part.
std::deque<std::string> PartsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      std::string part = path.substr(start, end - start);
      if (part != ".") parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  if (parts.empty()) parts.emplace_back(".");
  return parts;
}

// A folder's last part, or a trailing slash or ".": the path must lead to a folder.
bool AsksForFolder(const std::string& path) {
  return path.ends_with('/') || path == "." || path.ends_with("/.");
}

// The text of the link open at fd (O_PATH, not followed): the one link that was judged.
int ReadLink(int fd, std::string& target) {
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(fd, "", buf.data(), buf.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      target = std::move(buf);
      return 0;
    }
    if (buf.size() >= 65536) return ENAMETOOLONG;
    buf.resize(buf.size() * 2);
  }
}

class PathWalk {
 public:
  PathWalk(const std::string& path, OpenAs as, int atDir, std::int64_t minSize)
      : as_(as),
        folder_(as == OpenAs::Folder || AsksForFolder(path)),
        minSize_(minSize),
        at_(atDir) {
    parts_ = PartsOf(path);
    if (path.starts_with('/') && !FromRoot()) return;
    // A path of several parts is first given to the kernel to walk to its last folder in one
    // call; only one that holds a link is walked here part by part.
    if (parts_.size() < 2) return;
    std::string parent;
    for (std::size_t i = 0; i + 1 < parts_.size(); ++i) {
      if (i > 0) parent += '/';
      parent += parts_[i];
    }
    const int fd = OpenNoLinks(at_, parent, O_PATH | O_DIRECTORY);
    if (fd >= 0) {
      SetFolder(UniqueFd(fd));
      parts_.erase(parts_.begin(), parts_.end() - 1);
    } else if (!KernelWalkUnavailable(errno)) {
      result_.Errno = errno;
      done_ = true;
    }
  }

  OpenedPath Run() {
    while (!done_) Step();
    return std::move(result_);
  }

 private:
  // Starts again from the root of the file system.
  bool FromRoot() {
    const int fd = OpenAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY);
    if (fd < 0) return Fail(errno);
    SetFolder(UniqueFd(fd));
    return true;
  }

  void SetFolder(UniqueFd fd) {
    folderFd_ = std::move(fd);
    at_ = folderFd_.Get();
  }

  bool Fail(int err, bool atOpen = false) {
    result_.Fd.Reset();
    result_.Errno = err;
    result_.AtOpen = atOpen;
    done_ = true;
    return false;
  }

  void Step() {
    const std::string name = std::move(parts_.front());
    parts_.pop_front();
    const bool last = parts_.empty();
    UniqueFd fd(OpenAt(at_, name.c_str(), O_PATH | O_NOFOLLOW));
    struct stat st {};
    if (!fd) {
      Fail(errno);
      return;
    }
    if (::fstat(fd.Get(), &st) != 0) {
      Fail(errno);
      return;
    }
    if (S_ISLNK(st.st_mode)) {
      Follow(fd.Get(), st);
      return;
    }
    if (!last) {
      if (!S_ISDIR(st.st_mode)) {
        Fail(ENOTDIR);
        return;
      }
      SetFolder(std::move(fd));
      return;
    }
    Finish(name, std::move(fd), st);
  }

  // The link open at fd: judged in the folder that holds it, then its text walked in its place.
  void Follow(int fd, const struct stat& link) {
    struct stat folder {};
    if (::fstatat(at_, "", &folder, AT_EMPTY_PATH) != 0) {
      Fail(errno);
      return;
    }
    if (LinkIsForeign(link, folder)) {
      result_.ForeignLink = true;
      Fail(EACCES);
      return;
    }
    if (++links_ > MaxLinks) {
      Fail(ELOOP);
      return;
    }
    std::string target;
    if (const int err = ReadLink(fd, target)) {
      Fail(err);
      return;
    }
    if (target.empty()) {
      Fail(ENOENT);
      return;
    }
    const std::deque<std::string> more = PartsOf(target);
    parts_.insert(parts_.begin(), more.begin(), more.end());
    if (target.starts_with('/')) FromRoot();
  }

  // A part looked at again, when its file was swapped between the look and the open.
  void Again(const std::string& name) {
    if (++links_ > MaxLinks) {
      Fail(ELOOP);
      return;
    }
    parts_.push_front(name);
  }

  // The last part, looked at (fd, O_PATH, not a link): opened as asked.
  void Finish(const std::string& name, UniqueFd fd, const struct stat& st) {
    result_.Stat = st;
    if (folder_ && !S_ISDIR(st.st_mode)) {
      Fail(ENOTDIR);
      return;
    }
    int flags = 0;
    if (as_ == OpenAs::Folder) {
      flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
    } else if (as_ == OpenAs::Reading && S_ISREG(st.st_mode) && st.st_size >= minSize_) {
      flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    } else {
      result_.Fd = std::move(fd);
      result_.PathOnly = true;
      done_ = true;
      return;
    }
    UniqueFd opened(OpenAt(at_, name.c_str(), flags));
    if (!opened) {
      const int err = errno;
      // A folder the user may search and write but not read still takes new files.
      if (as_ == OpenAs::Folder && err == EACCES) {
        result_.Fd = std::move(fd);
        result_.PathOnly = true;
        done_ = true;
        return;
      }
      if (err == ELOOP || err == ENOTDIR) return Again(name);
      Fail(err, true);
      return;
    }
    struct stat now {};
    if (::fstat(opened.Get(), &now) != 0) {
      Fail(errno, true);
      return;
    }
    if (!SameFile(now, st)) return Again(name);
    result_.Stat = now;
    result_.Fd = std::move(opened);
    done_ = true;
  }

  const OpenAs as_;
  const bool folder_;
  const std::int64_t minSize_;
  int at_;
  UniqueFd folderFd_;  // the folder reached so far, once it is not the caller's
  std::deque<std::string> parts_;
  int links_ = 0;
  bool done_ = false;
  OpenedPath result_;
};

}  // namespace

OpenedPath OpenPath(const std::string& path, OpenAs as, int atDir, std::int64_t minSize) {
  if (path.empty()) {
    OpenedPath r;
    r.Errno = ENOENT;
    return r;
  }
  return PathWalk(path, as, atDir, minSize).Run();
}

std::string OpenErrorText(const OpenedPath& opened) {
  return opened.ForeignLink ? ForeignLinkReason : std::strerror(opened.Errno);
}

bool LinkIsForeign(const struct stat& link, const struct stat& folder) {
  const uid_t user = ::geteuid();
  if (link.st_uid == user || folder.st_uid == user) return false;
  return !(link.st_uid == 0 && folder.st_uid == 0);
}

}  // namespace vornis
