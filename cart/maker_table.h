#pragma once
// The maker table: turns the 16-bit maker ID of a cartridge header (region code x 256 +
// licensee code) into the maker's name. Held as two parallel constant arrays indexed alike.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vornis {

constexpr std::size_t MakerCount = 49;
constexpr std::size_t MakerNameMax = 14;

struct MakerTableArrays {
  std::array<std::string_view, MakerCount> Names;
  std::array<std::uint16_t, MakerCount> Ids;
};

extern const MakerTableArrays MakerTable;

// The name of the entry whose ID equals makerId, "Unknown Maker" (entry 0) when none does.
// The entries of ID 0 are placeholders and never match.
std::string FindMaker(std::uint16_t makerId);

}  // namespace vornis
