#pragma once
// The databases' word on one file of the browser's list, for the long-name view's column.

#include "browser/match_marks.h"
#include "db/database_set.h"

namespace vornis {

// Probes the file and, for an image, hashes it and asks the databases: their numbers first,
// the databases read whole only for a match. A file that is no image, larger than any
// cartridge, or that cannot be read, has nothing to show.
MatchMark EntryMark(const FileEntry& entry, DatabaseSet& databases);

}  // namespace vornis
