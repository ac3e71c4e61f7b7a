#pragma once
// The long-name view's column for the databases' word on each file: filled in the background
// after the first screen, as the stats are. The browser knows no database: the shell hands it
// a look that tells one entry's mark.

#include <functional>
#include <string>

#include "common/file_entry.h"

namespace vornis {

enum class MatchMark : unsigned char {
  NotChecked,  // not looked at yet
  None,        // no image: nothing to say (a folder, a text, a file that cannot be read)
  Verified,    // size, CRC-32 and SHA-1 agree with an entry
  Crc32,       // size and CRC-32 agree; the entry gives no SHA-1
  BadDump,     // an entry the database marks as a bad dump
  Unknown,     // an image no database knows
};

// One entry's mark; may take a while (the file is read), so it is asked in the background.
using MatchLook = std::function<MatchMark(const FileEntry&)>;

// The column's cells for a mark, MatchColumnCells wide.
constexpr std::size_t MatchColumnCells = 10;
std::u32string MatchMarkCells(MatchMark mark);

}  // namespace vornis
