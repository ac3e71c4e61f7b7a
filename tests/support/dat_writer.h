#pragma once
// Small databases for the tests, in each of the three layouts, written as text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornis::test {

struct DatRomText {
  std::int64_t Size = 0;
  std::string Crc;                  // hex as the database writes it
  std::optional<std::string> Sha1;  // hex; none: the entry gives no SHA-1
  std::int64_t Offset = 0;          // in a software list's data area
  std::string Extra = {};           // written as it is after the hashes: status="baddump", ...
};

struct DatGameText {
  std::string Name;  // written as it is: XML escaping is the caller's (a test may want raw)
  std::vector<DatRomText> Roms;
  std::string Set = "game";  // software lists: the short name
};

std::string LogiqxDat(const std::vector<DatGameText>& games);
std::string ClrMameProDat(const std::vector<DatGameText>& games);
// One data area a game: a single rom, or chips at their offsets.
std::string SoftwareListDat(const std::vector<DatGameText>& games);

}  // namespace vornis::test
