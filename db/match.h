#pragma once
// Which entry of the databases an image is. An entry matches when its size and CRC-32 agree and
// its SHA-1 agrees where it gives one ("verified"); without a SHA-1, size and CRC-32 suffice. The
// same size and CRC-32 with another SHA-1 is no match: forged and colliding files exist. The
// image is tried without its copier header first, then, for a file with one, as a whole. A
// cartridge listed chip by chip matches when every chip's part of the image hashes to its
// values. The first database wins, then its first entry; every match is counted.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/image_hashes.h"

namespace vornis {

struct DatabaseMatch {
  std::string Name;        // the game's name: what a file of it is renamed to
  std::string Database;    // the database's file name
  bool Verified = false;   // SHA-1 and CRC-32 agreed; else CRC-32 alone
  bool BadDump = false;    // the database marks the entry as a bad dump
  bool WholeFile = false;  // matched with the copier header in it
  bool NoSize = false;     // the entry gives no size: matched by its hashes
  std::string Parent;      // the parent's name, for a clone; else empty
  // The chip firmware found appended to the image, which was matched without it ("DSP",
  // "Cx4", ...); empty when the image matched as it is.
  std::string Appended;
  std::int64_t AppendedSize = 0;
  std::uint32_t Game = 0;  // the entry, in Games of the database at DatabaseIndex
  std::size_t DatabaseIndex = 0;
  std::string Set, Publisher, Year, Slot;  // empty where the database gives none
  int Count = 0;                           // matching entries in all the databases
};

// Chip firmware some emulators want appended to the image, by its size (from the emulators'
// own documentation). An image that matches nothing is tried without it as well.
struct AppendedFirmware {
  const char* Chip;
  std::int64_t Size;
};
inline constexpr AppendedFirmware AppendedFirmwares[] = {{"DSP", 0x2000},
                                                         {"ST010/ST011", 0xD000},
                                                         {"Cx4", 0xC00},
                                                         {"ST018", 0x28000},
                                                         {"Super Game Boy", 0x100}};

// Whether an image of imageSize bytes after a copier header of headerSize could match an entry
// of the databases at all: by its size, as a whole file, without appended firmware, or an
// entry that gives no size. A file for which this is false need not be hashed to be told.
bool MayMatch(const std::vector<Database>& databases, std::int64_t imageSize,
              std::int64_t headerSize);

// What must be hashed beyond the image for the databases to be asked about an image of
// imageSize bytes after a copier header of headerSize (0 for none).
HashPlan HashPlanFor(const std::vector<Database>& databases, std::int64_t imageSize,
                     std::int64_t headerSize);

// The planned ranges whose SHA-1 is still to be taken (a plan without RangeSha1) for a match
// to be told: those of the chip sets whose every chip already agrees in size and CRC-32. Set
// each with ImageHashes::SetRangeSha1 before MatchImage; one left out is no match.
std::vector<ByteRange> RangesToConfirm(const std::vector<Database>& databases,
                                       const ImageHashes& hashes);

// The winning match of hashes (made by a hasher of the plan above), or nothing.
std::optional<DatabaseMatch> MatchImage(const std::vector<Database>& databases,
                                        const ImageHashes& hashes);
// Whether an entry's size and CRC-32 agree (for a chip set, every chip's), the SHA-1s left
// aside: what the numbers of the databases (db/database_index.h) can tell. False: no match.
bool MayMatchBySize(const std::vector<Database>& databases, const ImageHashes& hashes);
// The same among some of the databases, the first of them counted as firstIndex.
std::optional<DatabaseMatch> MatchImageIn(std::span<const Database> databases,
                                          const ImageHashes& hashes, std::size_t firstIndex);
// The winning match in each database that has one, in the databases' order (an audit asks
// every database, not only the first that knows the image).
std::vector<DatabaseMatch> MatchEach(const std::vector<Database>& databases,
                                     const ImageHashes& hashes);

}  // namespace vornis
