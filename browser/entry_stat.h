#pragma once
// What one name in an open directory is, as the browser shows it: the attribute bits, size and
// time that a stat of the name gives.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vornis {

// Who is asking, for the read-only bit: worked out from the mode bits of the stat each entry
// gets anyway, rather than with a second system call per entry.
struct Identity {
  uid_t Uid = 0;
  gid_t Gid = 0;
  std::vector<gid_t> Groups;
  bool ReadOnlyFileSystem = false;

  static Identity OfThisProcess(int dirFd);
};

struct EntryStat {
  std::int64_t Size = 0;
  std::uint32_t Time = 0;
  std::uint8_t Attr = 0;
  // The file the name led to (FileEntry::Device, Inode); both 0 when nothing was there.
  std::uint32_t Device = 0;
  std::uint64_t Inode = 0;
};

// A symbolic link counts as what it leads to; one that leads nowhere, or an entry that cannot
// be looked at at all (it may have gone since the directory was read), counts as a system
// entry of size 0. The parent link ".." is never hidden nor read-only.
EntryStat DescribeEntry(int dirFd, const char* name, const Identity& me);
// The same, or nothing when there is no longer anything of that name to look at.
std::optional<EntryStat> LookAtEntry(int dirFd, const char* name, const Identity& me);

}  // namespace vornis
