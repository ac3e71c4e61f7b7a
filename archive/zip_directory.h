#pragma once
// A zip's central directory, read as libarchive's seekable zip reader reads it: every entry
// from the directory's start to the first end record, in the order of their local headers,
// which is the order libarchive hands them on in.

#include <cstdint>
#include <optional>
#include <vector>

#include "archive/file_window.h"

namespace vornis {

struct ZipDirectoryEntry {
  std::int64_t Header = 0;  // where its local header starts
  std::int64_t Packed = 0;  // compressed size
  std::int64_t Size = 0;    // uncompressed size
  std::uint32_t Crc = 0;
  std::uint16_t Mode = 0;  // the file type and permissions libarchive makes of its attributes
};

// Nothing when libarchive would not read the directory without a fault, or would read it in a
// way this reader does not follow (data before it, two entries of one local header, a field
// that renames an entry or changes its kind): such a file is left to libarchive. Memory is
// bounded by the directory's bytes in the file, whatever its records claim.
std::optional<std::vector<ZipDirectoryEntry>> ReadZipDirectory(FileWindow& file);

}  // namespace vornis
