#pragma once
// The two XML layouts, read with pugixml. The DOCTYPE's DTD is never fetched: pugixml reads no
// external entity, and the document type is skipped.

#include <string>

#include "db/database.h"

namespace vornis {

// Parses text (in place) as XML and reads the layout its root names into db. False with
// error.Line and error.Reason set when it is not well formed or not one of the two.
bool ReadXmlDatabase(std::string& text, Database& db, DatabaseError& error);

}  // namespace vornis
