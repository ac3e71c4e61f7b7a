#pragma once
// Reading one database file. The layout is told by the content, never by the name: XML whose
// root is `datafile` (Logiqx), XML whose root is `softwarelist` (a MAME software list), or
// ClrMamePro's text of named blocks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace vornis {

// Files larger than this are refused rather than read into memory.
constexpr std::int64_t MaxDatabaseBytes = std::int64_t{512} << 20;

// The words a file that is no database is refused with.
constexpr std::string_view NotADatabase = "not a database";

// The database at path (the first, for an archive of several), indexed; nothing and the reason in
// error when the file cannot be read, is not a regular file, is not a database, or is not well
// formed.
std::optional<Database> ReadDatabase(const std::string& path, DatabaseError& error);

// Every database the file at path holds: itself, or each member of an archive (zip, gzip, 7z,
// xz, bzip2, zstd) that is one, read as archives are, member by member and each within the
// archive reader's bounds. What could not be read is told in errors; a file that is no
// database but needs none (a header-skipper file whose rules are this program's own) is
// neither read nor told.
std::vector<Database> ReadDatabases(const std::string& path, std::vector<DatabaseError>& errors);

// The same for text already in memory; path is only for the result and the error. The text is
// parsed in place.
std::optional<Database> ParseDatabase(std::string text, const std::string& path,
                                      DatabaseError& error);

}  // namespace vornis
