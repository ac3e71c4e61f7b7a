#pragma once
// The two XML layouts, read with pugixml. The DOCTYPE's DTD is never fetched: pugixml reads no
// external entity, and the document type is skipped.

#include <cstddef>

#include "db/database.h"

namespace vornis {

// Parses data[0, size) (in place) as XML and reads the layout its root names into db. False with
// error.Line and error.Reason set when it is not well formed or not one of the two.
bool ReadXmlDatabase(char* data, std::size_t size, Database& db, DatabaseError& error);

}  // namespace vornis
