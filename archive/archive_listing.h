#pragma once
// What an archive holds: its regular-file members in the order they are stored, with their
// sizes and dates, read from the archive's own headers. Whether a file is an archive is told by
// its content, never by its name.

#include <sys/stat.h>

#include <string>

#include "archive/archive_members.h"

namespace vornis {

// Reads the list of members of the archive at path. A file that is not a regular file, or not
// an archive of a format read here, gives IsArchive false with no error.
// A zip is read by this library's own reader (archive/zip_listing.h), which gives the listing
// libarchive gives; any other format, and a zip it cannot settle, by libarchive.
ArchiveListing ListArchive(const std::string& path);

// The listing libarchive alone gives, for any format: what the zip reader is held to (its
// tests, the archive fuzzer).
ArchiveListing ListArchiveWithLibArchive(const std::string& path);

// Only whether path is an archive, reading no further than its first entry. A damaged archive is
// one; a file whose format is recognised but which holds no entry at all is not.
bool IsArchive(const std::string& path);
// The same of a regular file already open (st its fstat). It reads through a descriptor of its
// own that shares fd's position, which it may move.
bool IsArchiveFile(int fd, const struct stat& st);

}  // namespace vornis
