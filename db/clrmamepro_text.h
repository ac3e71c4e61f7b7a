#pragma once
// ClrMamePro's text layout:
//
//   clrmamepro ( name "..." version 20261201 )
//   game ( name "..." description "..." rom ( name "..." size 1048576 crc 1A2B3C4D sha1 ... ) )
//
// Words, quoted texts (a backslash before a quote keeps the quote), "(" and ")". Keys come in
// any order; unknown keys and unknown blocks are skipped, however deep they nest.

#include <string_view>

#include "db/database.h"

namespace vornis {

// True when text starts (after blanks) with a word and an opening parenthesis.
bool LooksLikeClrMamePro(std::string_view text);

// Reads every game of text into db. False with error.Line and error.Reason set at the first
// fault; nothing read before it is kept by the caller.
bool ReadClrMamePro(std::string_view text, Database& db, DatabaseError& error);

}  // namespace vornis
