#pragma once
// A zip listed by this library's own reader: its central directory for the entries and their
// order, each local header for what libarchive takes from it. The listing is the one libarchive
// gives; a zip it cannot settle so (another reader might bid for the file, a damaged directory
// or header, a field it does not follow) is left to libarchive whole.

#include <sys/stat.h>

#include <optional>

#include "archive/archive_members.h"

namespace vornis {

// The listing of the regular file open at fd (st: its fstat), or nothing when libarchive is to
// read it.
std::optional<ArchiveListing> ListZip(int fd, const struct stat& st);

// Whether the file holds a zip with at least one entry, from its central directory alone;
// nothing when libarchive is to tell.
std::optional<bool> ZipHasEntries(int fd, const struct stat& st);

}  // namespace vornis
