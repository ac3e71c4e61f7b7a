#pragma once
// A file named to be read as an archive, opened only when it is a regular file: a device, a FIFO
// or a directory is never opened (opening a FIFO would wait for a writer, some devices act on
// being opened). Every link on the way is judged (common/path_open.h).

#include <sys/stat.h>

#include <string>

#include "common/posix_io.h"
#include "common/result.h"

namespace vornis {

// The file open for reading, and its fstat.
struct RegularFile {
  UniqueFd Fd;
  struct stat Stat {};
};

// NotRegular: a device, a FIFO, a directory (Error empty); Failed: it cannot be looked at or
// opened (Error says why, in words).
enum class FileOpen : unsigned char { Opened, NotRegular, Failed };

Result<RegularFile, FileOpen> OpenRegularFile(const std::string& path);

}  // namespace vornis
