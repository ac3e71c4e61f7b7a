#pragma once
// Which entry of the databases an image is. An entry matches when its size and CRC-32 agree and
// its SHA-1 agrees where it gives one ("verified"); without a SHA-1, size and CRC-32 suffice. The
// same size and CRC-32 with another SHA-1 is no match: forged and colliding files exist. The
// image is tried without its copier header first, then, for a file with one, as a whole. A
// cartridge listed chip by chip matches when every chip's part of the image hashes to its
// values. The first database wins, then its first entry; every match is counted.

#include <cstdint>
#include <optional>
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
  std::uint32_t Game = 0;  // the entry, in Games of the database at DatabaseIndex
  std::size_t DatabaseIndex = 0;
  std::string Set, Publisher, Year, Slot;  // empty where the database gives none
  int Count = 0;                           // matching entries in all the databases
};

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

}  // namespace vornis
