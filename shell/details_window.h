#pragma once
// The details window (F3): beside the information window, what it has no room for: mapping,
// header place, checksum, CRC-32, SHA-1, the database match, chips and the extended header.

#include <optional>
#include <string>

#include "archive/archive_listing.h"
#include "common/file_entry.h"
#include "common/program_exit.h"
#include "db/database_set.h"

namespace vornis {

// Shows the window on entry until a key is pressed; the databases are read the first time an
// image needs them. Reading a large image shows its progress; Ctrl+C meanwhile ends the
// program, and the ending is returned.
std::optional<ProgramEnd> ShowDetails(const FileEntry& entry, DatabaseSet& databases);

// The same window on member of the archive at archivePath, listed as listing, named
// ARCHIVE#MEMBER and read through the member's stream. A member that cannot be read shows why.
std::optional<ProgramEnd> ShowMemberDetails(const std::string& archivePath,
                                            const ArchiveListing& listing,
                                            const ArchiveMember& member, DatabaseSet& databases);

}  // namespace vornis
