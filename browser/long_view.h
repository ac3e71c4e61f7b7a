#pragma once
// The browser's long-name view: one entry a row, the name in as many cells as the row leaves
// (shortened in the middle when it must be), then its size (or "<DIR>") and its date and time.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/file_entry.h"

namespace vornis {

// Exactly `cells` cells, a blank at either end; with a mark (the databases' column, when they
// are present), its cells between the name and the size.
std::u32string LongEntryRow(const FileEntry& e, std::size_t cells, std::u32string_view mark = {});

}  // namespace vornis
