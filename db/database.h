#pragma once
// One database as read: its entries and the index they are found by. Every text in it came
// from outside and is raw bytes: whoever shows or uses one escapes or checks it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/image_hashes.h"

namespace vornis {

enum class DatabaseKind { LogiqxXml, ClrMameProText, SoftwareList };

// A game (Logiqx, ClrMamePro) or a software entry (MAME list).
struct DatGame {
  std::string Name;  // the game's name, or the software's description
  std::string Set;   // the software's short name; empty where the layout has none
  std::string Publisher;
  std::string Year;
  std::string Slot;  // the board the cartridge is, as the software list names it
};

// An entry matched by the hashes of a whole image.
struct DatRom {
  std::int64_t Size = 0;
  std::uint32_t Crc32 = 0;
  std::optional<Sha1Digest> Sha1;
  bool BadDump = false;
  std::uint32_t Game = 0;  // into Database::Games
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

struct Database {
  std::string Path;      // as it was found or given
  std::string FileName;  // its last component, for the reports
  DatabaseKind Kind = DatabaseKind::LogiqxXml;
  std::vector<DatGame> Games;
  // In the order of the file; Index() sorts a copy of their positions by size and CRC-32.
  std::vector<DatRom> Roms;
  std::vector<DatChipSet> ChipSets;

  // Builds the index; called once the entries are all read.
  void Index();
  // The positions in Roms of the entries of that size and CRC-32, in file order.
  std::vector<std::uint32_t> Find(std::int64_t size, std::uint32_t crc) const;
  // Whether an entry or a chip set of that size exists.
  bool HasSize(std::int64_t size) const;

 private:
  std::vector<std::uint32_t> byHash_;
};

// Why a database was not used: the file, the line where known (0: none), the reason in words.
struct DatabaseError {
  std::string Path;
  int Line = 0;
  std::string Reason;
};

}  // namespace vornis
