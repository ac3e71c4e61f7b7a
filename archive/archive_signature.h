#pragma once
// A cheap look at a file's first and last bytes before the archive reader is started: every
// format and compression the reader accepts is told by bytes at fixed places (its signature at
// the start, a zip's end record near the end, a tar header's checksum, the ISO 9660 volume
// descriptor at 32 KiB, a self-extracting program's own signature). A file that shows none of
// them cannot be taken by the reader, so it need not be offered to it.

#include <cstdint>

namespace vornis {

// False only when the file at fd, of this size, can be no archive the reader accepts. True
// when it may be one, and whenever its bytes could not be read (the reader then decides).
bool MayBeArchive(int fd, std::int64_t size);

}  // namespace vornis
