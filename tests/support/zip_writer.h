#pragma once
// Zips written byte by byte, every field as the test says: what libarchive's writer never
// makes (zip64 records for small members, MS-DOS attributes, local headers that disagree with
// the directory, lies of every size) for the zip reader's tests and the fuzzer's seeds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace vornis::test {

// A DOS date and time field (date in the high half), the fields as given.
constexpr std::uint32_t DosTime(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<std::uint32_t>((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 |
                                    minute << 5 | second / 2);
}

// One extra field: its id, its length and data.
Bytes ExtraField(std::uint16_t id, const Bytes& data);
// Info-ZIP's extended time field ("UT") with the modification time alone.
Bytes ExtendedTime(std::uint32_t mtime);

struct ZipEntryPlan {
  std::string Name;                      // in the central directory, as bytes
  std::optional<std::string> LocalName;  // in the local header, when it differs
  Bytes Data;
  std::uint16_t Method = 0;  // low byte 8: deflated here; any other: stored as it is
  std::uint16_t Flags = 0;   // general-purpose flags, in both headers
  std::optional<std::uint16_t> LocalFlags;
  std::uint32_t Time = DosTime(2023, 11, 14, 22, 13, 20);
  std::optional<std::uint32_t> LocalTime;
  Bytes LocalExtra, CentralExtra;  // extra fields as they are written
  std::uint16_t MadeBy = 0x031E;   // Unix, 3.0
  std::uint16_t Needed = 20;       // version needed: its high byte is the local "system"
  std::uint32_t Attributes = 0100644u << 16;
  bool DataDescriptor = false;  // local CRC and sizes 0, a descriptor after the data
  bool Zip64 = false;           // sizes and offset 0xFFFFFFFF, zip64 fields in both headers
  // Values written instead of the true ones.
  std::optional<std::uint32_t> Crc;
  std::optional<std::uint32_t> LocalSize, LocalPacked, CentralSize, CentralPacked, Offset;
};

struct ZipPlan {
  std::vector<ZipEntryPlan> Entries;
  std::vector<std::size_t> CentralOrder;  // the directory's order; empty: as the entries go
  bool Zip64End = false;                  // a zip64 end record and its locator
  std::optional<std::uint16_t> Count;     // entries the end record claims
  Bytes BeforeEnd;                        // written between the directory and the end records
  Bytes Comment;
};

// Where the records went.
struct ZipLayout {
  std::vector<std::size_t> Headers;  // each entry's local header
  std::size_t Directory = 0;
  std::size_t End = 0;  // the (32-bit) end record
};

Bytes MakeZip(const ZipPlan& plan, ZipLayout* layout = nullptr);

}  // namespace vornis::test
