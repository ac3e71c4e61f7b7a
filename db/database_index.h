#pragma once
// The numbers of the databases kept between runs: for each database file, what its entries
// give to match by (sizes, CRC-32s, whether a SHA-1 is given, chips), without names, in one
// small file of the cache folder. A run whose images match none of those numbers reads no
// database at all; one that matches reads the databases whole for the names. An entry counts
// only for the very file it was made from: the same device, inode, size, and modification and
// change times; a file changed or new is read again and its entry made afresh.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace vornis {

// Which file an entry was made from.
struct IndexKey {
  std::uint64_t Device = 0, Inode = 0;
  std::int64_t Size = 0, Modified = 0, Changed = 0;  // times in nanoseconds
  friend bool operator==(const IndexKey&, const IndexKey&) = default;
};
IndexKey IndexKeyOf(const struct stat& st);

// One file's databases as their numbers: each with its Roms and ChipSets (the roms without
// names), its Path after the file's own path (empty, or "#MEMBER" for one in an archive), its
// kind and the entries it passed over; Games empty.
struct IndexEntry {
  IndexKey Key;
  std::vector<Database> Numbers;
};

// The cache file for these environment values (either may be null): empty when neither gives
// an absolute path.
std::string DatabaseIndexPath(const char* xdgCacheHome, const char* home);

// The numbers of db (a copy without names), its Path made relative to the file's path.
Database NumbersOf(const Database& db, std::string_view filePath);

// The index's text, and back; a text that is not one (another version, cut short) reads as
// empty.
std::string IndexText(const std::vector<IndexEntry>& entries);
std::vector<IndexEntry> ReadIndexText(std::string_view text);

// The index file read (empty when there is none or it is not one), and written whole through a
// temporary file renamed over it; a write that fails leaves the old one and is no fault.
std::vector<IndexEntry> LoadDatabaseIndex(const std::string& path);
void SaveDatabaseIndex(const std::string& path, const std::vector<IndexEntry>& entries);

}  // namespace vornis
