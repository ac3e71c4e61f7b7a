#pragma once
// An entry's texts in the browser: its label and its details.

#include <string>

#include "common/file_entry.h"

namespace vornis {

// The entry as the list shows it: its display name, and "/" after a directory's. A label
// longer than its cell is shortened in the middle, in the list and on the message line.
std::u32string EntryLabel(const FileEntry& e);
// Size (or "<DIR>"), date, time and attribute letters, for the message line.
std::string EntryDetails(const FileEntry& e);

}  // namespace vornis
