#pragma once
// A collection held against one database: which entries it has (and how well), which are
// missing, which files match nothing of it, and, by parent, which one file of each game a
// collection of one of each keeps. Only the tally: the command line walks and prints.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace vornis {

// How an entry is held, better ones greater: a verified file beats a CRC-32 match beats a bad
// dump.
enum class Held : std::uint8_t { Missing, BadDump, Crc32, Verified };

// "missing", "baddump", "crc32", "verified": the words JSON gives.
std::string_view HeldWord(Held held);

struct HeldFile {
  std::string Name;  // as the user named it, or ARCHIVE#MEMBER
  Held Status = Held::Missing;
};

class DatabaseAudit {
 public:
  explicit DatabaseAudit(const Database& db);

  const Database& Db() const { return *db_; }
  // A file that matched the entry game: false when the entry was held already (a duplicate).
  bool Add(std::uint32_t game, Held status, std::string file);
  // A file that matched nothing of this database.
  void AddUnknown() { ++unknown_; }

  // The entries there is something to hold of (a rom or a chip set; nodump alone is none).
  std::size_t Entries() const { return entries_; }
  std::size_t Have() const { return have_; }
  std::size_t Count(Held status) const;
  std::size_t Unknown() const { return unknown_; }
  bool Holdable(std::uint32_t game) const { return holdable_[game]; }
  Held StatusOf(std::uint32_t game) const;
  // The files that matched the entry, first found first.
  const std::vector<HeldFile>& FilesOf(std::uint32_t game) const { return files_[game]; }

  // "Nintendo - Super Nintendo Entertainment System: 1,204 of 3,952 (30.5 %), 3 bad dumps, 41
  // unknown files": the database's own name (its file's where it gives none), raw.
  std::string SummaryLine() const;

 private:
  const Database* db_;
  std::vector<bool> holdable_;
  std::vector<std::vector<HeldFile>> files_;
  std::size_t entries_ = 0, have_ = 0, unknown_ = 0;
};

// The database's name for people: its header's, else its file's.
const std::string& DatabaseTitle(const Database& db);

// A game and its clones: the parent first, then its clones in the database's order.
struct ParentGroup {
  std::uint32_t Parent = 0;
  std::vector<std::uint32_t> Members;
};
// Every holdable entry in one group, the groups in the order of their parents.
std::vector<ParentGroup> GroupByParent(const DatabaseAudit& audit);

// The one file a collection of one of each game keeps from a group, by the rule the manual
// writes: a verified file over a CRC-32 match over a bad dump; then the region that comes
// first in regions (a name's parenthesised region list, "(USA, Europe)"; none named: after
// every one named); then the highest revision ("(Rev 2)", "(Rev A)", "(v1.1)"); then a name
// without "(Beta)", "(Proto)", "(Sample)" or "(Demo)"; then the first in the database. Only the
// entries held count; false when none is.
struct Preferred {
  std::uint32_t Game = 0;
  const HeldFile* File = nullptr;
};
bool PreferredOf(const DatabaseAudit& audit, const ParentGroup& group,
                 const std::vector<std::string>& regions, Preferred& out);

// A Logiqx DAT of the entries missing from audit, with its database's header ("(fixdat)" after
// its name), each entry with the roms the database gives (names, sizes, CRC-32s, SHA-1s).
std::string FixdatText(const DatabaseAudit& audit);

}  // namespace vornis
