#pragma once
// Databases kept in an archive, as they are downloaded: each member of the archive read as a
// database file of its own, through the archive reader and within its bounds.

#include <string>
#include <vector>

#include "db/database.h"

namespace vornis {

// At most this many members of one archive are read as databases.
constexpr std::size_t MaxArchivedDatabases = 256;

// Appends to out every member of the archive at path that is a database, named
// ARCHIVE#MEMBER; what could not be read goes to errors. Members that are no database (a
// note, a picture) are passed over, unless none of them is one.
void ReadArchivedDatabases(const std::string& path, std::vector<Database>& out,
                           std::vector<DatabaseError>& errors);

}  // namespace vornis
