#pragma once
// A file named to be read as an archive, opened only when it is a regular file: a device, a FIFO
// or a directory is never opened (opening a FIFO would wait for a writer, some devices act on
// being opened). Every link on the way is judged (common/path_open.h).

#include <sys/stat.h>

#include <string>

#include "common/posix_io.h"

namespace vornis {

// The file open for reading, opened its fstat. An invalid descriptor when it is no regular file
// (error empty) or cannot be looked at or opened (error says why, in words).
UniqueFd OpenRegularFile(const std::string& path, struct stat& opened, std::string& error);

}  // namespace vornis
