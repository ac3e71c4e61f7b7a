#pragma once
// Where a zip's central directory is, found from its end record the way libarchive's seekable
// zip reader finds it (the last end record in the final 16 KiB, and a zip64 end record through
// its locator), so that the two never disagree about which directory a file has.

#include <cstdint>
#include <optional>

#include "archive/file_window.h"

namespace vornis {

struct ZipEnd {
  std::int64_t Directory = 0;  // where the central directory's first entry starts
  std::int64_t Record = 0;     // where the end record starts: the directory ends before it
};

// Nothing when the file has no end record that libarchive would take, or one whose directory
// libarchive would look for elsewhere than it says (data in front of the archive, a directory
// that does not end at the end record): such a file is left to libarchive.
std::optional<ZipEnd> FindZipEnd(FileWindow& file);

}  // namespace vornis
