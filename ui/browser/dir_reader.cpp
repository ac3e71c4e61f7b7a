#include "ui/browser/dir_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vornis {
namespace {

bool AllNames(std::string_view mask) {
  return mask.empty() || mask == "*" || mask == "*.*";
}

bool MatchesMask(const std::string& mask, const char* name) {
  return mask.empty() || fnmatch(mask.c_str(), name, 0) == 0;
}

// Who is asking, for the read-only bit: worked out from the mode bits of the stat each entry
// gets anyway, rather than with a second system call per entry.
struct Identity {
  uid_t Uid = 0;
  gid_t Gid = 0;
  std::vector<gid_t> Groups;
  bool ReadOnlyFileSystem = false;

  static Identity OfThisProcess(int dirFd) {
    Identity me;
    me.Uid = geteuid();
    me.Gid = getegid();
    const int n = getgroups(0, nullptr);
    if (n > 0) {
      me.Groups.resize(static_cast<std::size_t>(n));
      const int got = getgroups(n, me.Groups.data());
      me.Groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    struct statvfs fs {};
    me.ReadOnlyFileSystem = fstatvfs(dirFd, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
    return me;
  }

  bool MayWrite(const struct stat& st) const {
    if (ReadOnlyFileSystem) return false;
    if (Uid == 0) return true;
    if (st.st_uid == Uid) return (st.st_mode & S_IWUSR) != 0;
    const bool inGroup =
        st.st_gid == Gid || std::find(Groups.begin(), Groups.end(), st.st_gid) != Groups.end();
    if (inGroup) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
  }
};

// What one name in the open directory is. A symbolic link counts as what it leads to; one
// that leads nowhere, or an entry that cannot be looked at at all, counts as a system entry.
FileEntry Describe(int dirFd, const char* name, const Identity& me) {
  FileEntry e;
  e.Name = name;
  struct stat st {};
  bool dangling = false;
  if (fstatat(dirFd, name, &st, 0) != 0) {
    dangling = true;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) st = {};
  }
  const bool isParent = e.Name == "..";
  if (!dangling && S_ISDIR(st.st_mode)) {
    e.Attr |= AttrDirectory;
  } else if (!dangling && S_ISREG(st.st_mode)) {
    e.Attr |= AttrArchive;
    e.Size = static_cast<std::int64_t>(st.st_size);
  } else {
    e.Attr |= AttrSystem;
  }
  if (name[0] == '.' && !isParent) e.Attr |= AttrHidden;
  if (!dangling && !isParent && !me.MayWrite(st)) e.Attr |= AttrReadOnly;
  e.Time = PackDosTime(st.st_mtim.tv_sec);
  return e;
}

bool IsRoot(int dirFd) {
  struct stat self {
  }, parent{};
  if (fstatat(dirFd, ".", &self, 0) != 0 || fstatat(dirFd, "..", &parent, 0) != 0) return false;
  return self.st_dev == parent.st_dev && self.st_ino == parent.st_ino;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

DirListing ReadDirectory(std::string_view mask, int attrMask) {
  DirListing out;
  const std::string pattern = AllNames(mask) ? std::string() : std::string(mask);
  std::unique_ptr<DIR, DirCloser> dir(opendir("."));
  if (!dir) {
    out.Error = errno;
    // A directory one may enter but not read still has a way back out.
    if (!IsRoot(AT_FDCWD)) {
      out.Entries.push_back(Describe(AT_FDCWD, "..", Identity::OfThisProcess(AT_FDCWD)));
      out.Entries.back().Seq = 1;
    }
    return out;
  }
  const int fd = dirfd(dir.get());
  const Identity me = Identity::OfThisProcess(fd);
  const std::uint8_t hidden =
      static_cast<std::uint8_t>((AttrHidden | AttrSystem | AttrDirectory) & ~attrMask);

  std::vector<FileEntry> files;
  for (;;) {
    errno = 0;
    const dirent* d = readdir(dir.get());
    if (!d) {
      out.Error = errno;
      break;
    }
    const char* name = d->d_name;
    if (name[0] == '.' && name[1] == '\0') continue;
    const bool parent = name[0] == '.' && name[1] == '.' && name[2] == '\0';
    if (parent) continue;  // placed first below, once we know this is not the root
    FileEntry e = Describe(fd, name, me);
    if ((e.Attr & hidden) != 0) continue;
    if (e.Attr & AttrDirectory) {
      out.Entries.push_back(std::move(e));
    } else if (MatchesMask(pattern, name)) {
      files.push_back(std::move(e));
    }
  }
  // A directory removed while it is listed reads as empty, ".." included, yet its parent can
  // still be reached: the way out is listed whatever readdir returned.
  if (!IsRoot(fd)) {
    FileEntry up = Describe(fd, "..", me);
    if ((up.Attr & hidden) == 0) out.Entries.insert(out.Entries.begin(), std::move(up));
  }
  out.Entries.reserve(out.Entries.size() + files.size());
  for (FileEntry& f : files) out.Entries.push_back(std::move(f));
  std::int32_t seq = 0;
  for (FileEntry& e : out.Entries) e.Seq = ++seq;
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

std::uint32_t PackDosTime(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) tm.tm_year = t < 0 ? 0 : 300;  // beyond any calendar: clamp
  const int year = tm.tm_year + 1900;
  if (year < 1980) return (0u << 25) | (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
  if (year > 2107) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
  const std::uint32_t date = (u(year - 1980) << 9) | (u(tm.tm_mon + 1) << 5) | u(tm.tm_mday);
  const std::uint32_t time = (u(tm.tm_hour) << 11) | (u(tm.tm_min) << 5) | u(tm.tm_sec / 2);
  return (date << 16) | time;
}

}  // namespace vornis
