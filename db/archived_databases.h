#pragma once
// Databases kept in an archive, as they are downloaded: each member of the archive read as a
// database file of its own, through the archive reader and within its bounds.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace vornis {

// At most this many members of one archive are read as databases.
constexpr std::size_t MaxArchivedDatabases = 256;

// Reads one member's text as a database named name; nothing, with a reason in error, when it
// is none. A note with no reason: a member that is no database (a text, a picture), passed
// over without a word.
using ParseMember = std::function<std::optional<Database>(std::string text, const std::string& name,
                                                          DatabaseError& error)>;

// Appends to out every member of the archive at path that parse takes for a database, named
// ARCHIVE#MEMBER; what could not be read goes to errors. When none is one, that is told.
void ReadArchivedDatabases(const std::string& path, const ParseMember& parse,
                           std::vector<Database>& out, std::vector<DatabaseError>& errors);

}  // namespace vornis
