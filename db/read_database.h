#pragma once
// Reading one database file. The layout is told by the content, never by the name: XML whose
// root is `datafile` (Logiqx), XML whose root is `softwarelist` (a MAME software list), or
// ClrMamePro's text of named blocks.

#include <optional>
#include <string>

#include "db/database.h"

namespace vornis {

// Files larger than this are refused rather than read into memory.
constexpr std::int64_t MaxDatabaseBytes = std::int64_t{512} << 20;

// The database at path, indexed; nothing and the reason in error when the file cannot be read,
// is not a regular file, is not a database, or is not well formed.
std::optional<Database> ReadDatabase(const std::string& path, DatabaseError& error);

// The same for text already in memory; path is only for the result and the error. The text is
// parsed in place.
std::optional<Database> ParseDatabase(std::string text, const std::string& path,
                                      DatabaseError& error);

}  // namespace vornis
