#pragma once
// The details window (F3): beside the information window, what it has no room for: mapping,
// header place, checksum, CRC-32, SHA-1, the database match, chips and the extended header.

#include <optional>

#include "common/file_entry.h"
#include "common/program_exit.h"
#include "db/database_set.h"

namespace vornis {

// Shows the window on entry until a key is pressed; the databases are read the first time an
// image needs them. Reading a large image shows its progress; Ctrl+C meanwhile ends the
// program, and the ending is returned.
std::optional<ProgramEnd> ShowDetails(const FileEntry& entry, DatabaseSet& databases);

}  // namespace vornis
