#pragma once
// Licensee names: who a cartridge's licensee code stands for, from the documented lists.

#include <cstdint>
#include <string_view>

namespace vornis {

// The name the old licensee byte (header +0x1A) stands for; empty when the lists name none.
// 0x33 names no licensee: it says the maker code of the extended header holds it.
std::string_view OldLicenseeName(std::uint8_t code);
// The name a two-character maker code of the extended header stands for; empty when the lists
// name none.
std::string_view NewMakerName(std::string_view code);

}  // namespace vornis
