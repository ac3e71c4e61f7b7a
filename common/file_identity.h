#pragma once
// Which file a name led to when it was opened: enough to tell later that a name still leads to
// that same file with that same size, whatever happened to the name in between.

#include <sys/stat.h>

#include <cstdint>

namespace vornis {

struct FileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A device number in 32 bits: the numbers Linux hands out fit in them, so nothing is lost.
constexpr std::uint32_t FoldDevice(std::uint64_t device) {
  return static_cast<std::uint32_t>(device ^ (device >> 32));
}

// Whether the entry as it was listed is no longer the file identified now: another file, or
// the same file with another size. An entry whose file was never looked at has not changed.
template <typename Entry>
bool ChangedSinceListed(const Entry& listed, const FileIdentity& now) {
  if (listed.Device == 0 && listed.Inode == 0) return false;
  return listed.Device != FoldDevice(now.Device) || listed.Inode != now.Inode ||
         listed.Size != now.Size;
}

inline FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_size)};
}

// True when two looks at names (stat, lstat, fstat) found the same file: device and inode.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace vornis
