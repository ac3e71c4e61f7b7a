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

inline FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_size)};
}

// True when two looks at names (stat, lstat, fstat) found the same file: device and inode.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace vornis
