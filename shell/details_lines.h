#pragma once
// The texts of the details window: what the information window has no room for, one label and
// value a row, kept apart from the drawing so that the rows can be told without a screen.

#include <optional>
#include <string>
#include <vector>

#include "cart/cart_info.h"
#include "db/database.h"
#include "db/match.h"
#include "shell/image_digest.h"

namespace vornis {

struct DetailsRow {
  std::string Label;         // code page 437, 14 cells, right-aligned like the window's own
  std::string Value;         // code page 437, or bytes from outside when ValueIsName
  bool ValueIsName = false;  // a file's or a database's text: shown as file names are
};

// What the window knows of an image once it was read: the databases' say included.
struct DetailsFacts {
  CartInfoRecord Info;
  ImageRead Digest;
  bool DatabasesRead = false;
  std::optional<DatabaseMatch> Match;
  std::vector<DatabaseError> Errors;  // databases that could not be read this run
  std::string PartSet;                // the set the file is a part of (cart/part_set.h)
};

// The rows for an image, top to bottom.
std::vector<DetailsRow> DetailsRows(const DetailsFacts& facts);

// "0x0081C0"-style hex, upper case.
std::string HexUpper(unsigned value, int digits);

}  // namespace vornis
