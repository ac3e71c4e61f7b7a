#pragma once
// What an archive holds, as the listing and the member walk hand it on: its regular-file
// members in the order they are stored, with their sizes and dates and, for a zip, where each
// one's bytes are.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "common/file_identity.h"

namespace vornis {

// No cartridge is larger: a member over this size is listed but never read.
constexpr std::int64_t MaxMemberSize = std::int64_t{64} << 20;
// An archive lists at most this many members; the rest are left out with an error.
constexpr std::size_t MaxMembers = std::size_t{1} << 20;

// Where a zip member's bytes are, when this library's own zip reader listed the archive: the
// member reader then goes straight to them instead of walking the archive's headers.
struct ZipPlace {
  std::int64_t Header = -1;  // its local header; -1: not listed by the zip reader
  std::int64_t Packed = 0;   // its compressed size
  std::int64_t Size = 0;     // its size as the zip states it (the member's Size as listed)
  std::uint32_t Crc = 0;     // the CRC-32 its bytes must have
  std::uint16_t Method = 0;  // 0 stored, 8 deflate, ...
};

struct ArchiveMember {
  std::string Path;       // the member's path inside the archive, as stored (bytes)
  std::int64_t Size = 0;  // as the archive states it; measured where it states none
  std::time_t Time = 0;   // modification time
  std::size_t Entry = 0;  // its place among all the archive's entries, counted from 0
  bool Encrypted = false;
  ZipPlace Zip;
  bool TooLarge() const { return Size > MaxMemberSize; }
};

struct ArchiveListing {
  bool IsArchive = false;  // false: not an archive (or not readable: see Error)
  FileIdentity Identity;   // the file that was read
  std::vector<ArchiveMember> Members;
  // Why the archive could not be read, or not to its end (then Members holds those before
  // the fault). Empty when it was read whole. Printable ASCII only.
  std::string Error;
};

}  // namespace vornis
