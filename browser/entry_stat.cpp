/*
 * Describes a directory entry as the browser shows it: attributes, size, DOS time and file
 * identity. An Identity is gathered once with OfThisProcess and passed to each look, so write
 * permission is judged from the mode bits without further calls. LookAtEntry reports a failed look
 * as nothing, while DescribeEntry fills in a stand-by description.
 */
#include "browser/entry_stat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "browser/dos_stamp.h"
#include "common/file_entry.h"
#include "common/file_identity.h"

namespace vornis {
namespace {

bool MayWrite(const Identity& me, const struct stat& st) {
  if (me.ReadOnlyFileSystem) return false;
  if (me.Uid == 0) return true;
  // The first class that fits decides alone: an owner without the write bit is refused even if
  // group or others have it.
  if (st.st_uid == me.Uid) return (st.st_mode & S_IWUSR) != 0;
  const bool inGroup = st.st_gid == me.Gid ||
                       std::find(me.Groups.begin(), me.Groups.end(), st.st_gid) != me.Groups.end();
  if (inGroup) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

Identity Identity::OfThisProcess(int dirFd) {
  Identity me;
  me.Uid = geteuid();
  me.Gid = getegid();
  const int n = getgroups(0, nullptr);
  if (n > 0) {
    me.Groups.resize(static_cast<std::size_t>(n));
    // The list is cut to what the second call returned; if that call fails, no extra groups are
    // kept.
    const int got = getgroups(n, me.Groups.data());
    me.Groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  struct statvfs fs {};
  me.ReadOnlyFileSystem = fstatvfs(dirFd, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
  return me;
}

EntryStat DescribeEntry(int dirFd, const char* name, const Identity& me) {
  if (std::optional<EntryStat> d = LookAtEntry(dirFd, name, me)) return *d;
  EntryStat gone;
  gone.Attr = AttrSystem;
  if (name[0] == '.' && std::strcmp(name, "..") != 0) gone.Attr |= AttrHidden;
  // Time 0 lies before 1980, so it packs as the earliest DOS stamp.
  gone.Time = PackDosTime(0);
  return gone;
}

std::optional<EntryStat> LookAtEntry(int dirFd, const char* name, const Identity& me) {
  EntryStat d;
  struct stat st {};
  bool dangling = false;
  // The target of a symbolic link is looked at first; if that fails, the link itself is described,
  // as a system entry with no size or identity filled in.
  if (fstatat(dirFd, name, &st, 0) != 0) {
    dangling = true;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  }
  const bool isParent = std::strcmp(name, "..") == 0;
  if (!dangling && S_ISDIR(st.st_mode)) {
    d.Attr |= AttrDirectory;
  } else if (!dangling && S_ISREG(st.st_mode)) {
    d.Attr |= AttrArchive;
    d.Size = static_cast<std::int64_t>(st.st_size);
  } else {
    d.Attr |= AttrSystem;
  }
  if (name[0] == '.' && !isParent) d.Attr |= AttrHidden;
  if (!dangling && !isParent && !MayWrite(me, st)) d.Attr |= AttrReadOnly;
  d.Time = PackDosTime(st.st_mtim.tv_sec);
  if (!dangling) {
    d.Device = FoldDevice(static_cast<std::uint64_t>(st.st_dev));
    d.Inode = static_cast<std::uint64_t>(st.st_ino);
  }
  return d;
}

}  // namespace vornis
