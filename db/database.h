#pragma once
// One database as read: its entries and the index they are found by. Every text in it came
// from outside and is raw bytes: whoever shows or uses one escapes or checks it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/image_hashes.h"

namespace vornis {

enum class DatabaseKind { LogiqxXml, ClrMameProText, SoftwareList };

constexpr std::uint32_t NoParent = 0xFFFFFFFF;

// A game (Logiqx, ClrMamePro) or a software entry (MAME list).
struct DatGame {
  std::string Name;  // the game's name, or the software's description
  std::string Set;   // the software's short name; empty where the layout has none
  std::string Publisher;
  std::string Year;
  std::string Slot;  // the board the cartridge is, as the software list names it
  // The entry this one is a clone of, as the database names it (`cloneof`: a game's name, or a
  // software's short name); empty for a parent or where the database says nothing.
  std::string CloneOf;
  // The parent's place in Database::Games, found by Index(); NoParent for a parent, or where
  // the database has no entry of that name.
  std::uint32_t Parent = NoParent;
};

// The size of an entry the database gives none for (ClrMamePro metadata often gives only a
// CRC-32): it is matched by its CRC-32 and SHA-1 alone, and said so.
constexpr std::int64_t UnknownSize = -1;

// An entry matched by the hashes of a whole image.
struct DatRom {
  std::int64_t Size = 0;  // UnknownSize where the database gives none
  std::uint32_t Crc32 = 0;
  std::optional<Sha1Digest> Sha1;
  bool BadDump = false;
  std::uint32_t Game = 0;  // into Database::Games
  std::string Name;        // the file's name the database gives; empty where it gives none
};

// A cartridge listed chip by chip: each part of the image must hash to its element's values,
// and the parts make up the whole image.
struct DatChip {
  ByteRange Range;
  std::uint32_t Crc32 = 0;
  std::optional<Sha1Digest> Sha1;
};
struct DatChipSet {
  std::int64_t Size = 0;  // of the image: the chips' sizes added up
  std::vector<DatChip> Chips;
  bool BadDump = false;
  std::uint32_t Game = 0;
};

// Why a database was not used: the file, the line where known (0: none), the reason in words.
// A note is told but is no fault: a file that is no database and needs none (a header-skipper
// file beside the DATs), one entry passed over while the rest is used.
struct DatabaseError {
  std::string Path;
  int Line = 0;
  std::string Reason;
  bool Note = false;
};

// The skipped entries a database keeps to tell; the rest are counted.
constexpr std::size_t MaxSkippedKept = 20;
// What the reason of an entry passed over ends with.
constexpr std::string_view SkippedEntry = "; the entry is passed over";

struct Database {
  std::string Path;      // as it was found or given
  std::string FileName;  // its last component, for the reports
  DatabaseKind Kind = DatabaseKind::LogiqxXml;
  // The header's texts, where it gives them: what a DAT of this one's missing games keeps.
  std::string Title, Description, Version, Author;
  // The header-skipper file the database names (`<clrmamepro header="...">`); empty: none.
  std::string Skipper;
  std::vector<DatGame> Games;
  // In the order of the file; Index() sorts a copy of their positions by size and CRC-32.
  std::vector<DatRom> Roms;
  std::vector<DatChipSet> ChipSets;

  // Builds the index and finds each clone's parent; called once the entries are all read.
  void Index();
  // The positions in Roms of the entries of that size and CRC-32, in file order.
  std::vector<std::uint32_t> Find(std::int64_t size, std::uint32_t crc) const;
  // Whether an entry or a chip set of that size exists.
  bool HasSize(std::int64_t size) const;
  // Whether any entry gives no size (and may then match an image of any).
  bool HasSizeless() const;
  // The entries passed over, in the order found (at most MaxSkippedKept of them), and how many
  // there were in all.
  std::vector<DatabaseError> Skipped;
  std::size_t SkippedCount = 0;
  // Tells one entry passed over, at line of the file, for reason.
  void Skip(int line, std::string reason);

 private:
  std::vector<std::uint32_t> byHash_;
};
}  // namespace vornis
