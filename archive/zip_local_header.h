#pragma once
// A zip member's local header, read as libarchive's seekable zip reader reads it: the name, the
// time, the flags and the sizes come from here, the kind and the missing sizes from the central
// directory's entry.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "archive/dos_time.h"
#include "archive/file_window.h"
#include "archive/zip_directory.h"

namespace vornis {

struct ZipLocalEntry {
  std::time_t Time = 0;
  bool Regular = false;
  bool Encrypted = false;
  std::uint16_t Method = 0;  // the low byte of the method field, as libarchive keeps it
  std::int64_t Size = 0;     // uncompressed: the local header's, the directory's where it has none
  std::int64_t Packed = 0;   // compressed, the same way
  std::uint32_t Crc = 0;     // the same way
  std::int64_t Data = 0;     // where the member's bytes start
};

// Nothing when libarchive would fault on the header or when it holds what this reader does not
// follow (a symbolic link, whose target libarchive reads from the data; an encrypted directory).
// path: set to the path as libarchive hands it on in the C locale: the stored bytes up to the
// first zero, "\" made "/" in a name from MS-DOS that has no "/", and nothing at all for a name
// marked UTF-8 that is not ASCII (libarchive cannot convert it). times: converts the DOS time;
// null leaves Time 0. reach: how far a read of the header reads on (FileWindow::At).
std::optional<ZipLocalEntry> ReadLocalHeader(FileWindow& file, const ZipDirectoryEntry& entry,
                                             std::string& path, DosTimeConverter* times,
                                             std::size_t reach = 0);

}  // namespace vornis
