#pragma once
// Where a cartridge keeps its header. The design reads it 0x7FC0 bytes past the copier header
// (LoROM); cartridges mapped otherwise keep it at 0xFFC0 (HiROM) or 0x40FFC0 (ExHiROM, images
// over 4 MiB). The header at each place judges itself by its own fields; the rule is
// ChooseHeaderPlace, the only place it is written down.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "cart/cart_info.h"

namespace vornis {

// Positions past the copier header.
constexpr std::int64_t LoRomHeaderAt = 0x7FC0;
constexpr std::int64_t HiRomHeaderAt = 0xFFC0;
constexpr std::int64_t ExHiRomHeaderAt = 0x40FFC0;
// Only images larger than this can be ExHiROM.
constexpr std::int64_t ExHiRomMinImage = std::int64_t{4} << 20;

// The 64 bytes from the start of a header, as the cartridge lays them out:
//   +0x00  name, 21 bytes (the design reads 22, up to +0x15)
//   +0x15  map mode        +0x16 type      +0x17 ROM size code   +0x18 RAM size code
//   +0x19  region (maker high)  +0x1A licensee (maker low)  +0x1B version
//   +0x1C  checksum complement, little-endian   +0x1E checksum, little-endian
//   +0x3C  reset vector, little-endian
constexpr std::size_t HeaderBlockSize = 64;
using HeaderBlock = std::array<std::uint8_t, HeaderBlockSize>;

constexpr std::size_t TitleLength = 21;
constexpr std::size_t MapModeAt = 0x15;
constexpr std::size_t RomSizeCodeAt = 0x17;
constexpr std::size_t RegionAt = 0x19;
constexpr std::size_t LicenseeAt = 0x1A;
constexpr std::size_t ComplementAt = 0x1C;
constexpr std::size_t ChecksumAt = 0x1E;
constexpr std::size_t ResetVectorAt = 0x3C;

// The header position of a mapping, past the copier header.
std::int64_t HeaderPlaceOf(CartMapping mapping);

// Which header to read. lo is the block at 0x7FC0; hi and exHi the blocks at 0xFFC0 and
// 0x40FFC0, or null when the image does not reach that far (or, for exHi, is not over 4 MiB).
CartMapping ChooseHeaderPlace(const HeaderBlock& lo, const HeaderBlock* hi,
                              const HeaderBlock* exHi);

// Whether a map-mode byte names this place (the cartridge documentation's modes, listed in
// header_place.cpp).
bool MapModeNamesPlace(CartMapping place, std::uint8_t mode);

// Whether a header's own fields vouch for the place: its map mode names it, and its checksum
// pair, or its name together with its reset vector, agrees.
bool VouchesFor(CartMapping place, const HeaderBlock& block);

// Where an interleaved image's header says the image is mapped, or nothing when the blocks do
// not tell an interleaved image. lo and hi are the blocks at 0x7FC0 and 0xFFC0; exLo and exHi
// those at 0x407FC0 and 0x40FFC0 of an image over 4 MiB (else null).
std::optional<CartMapping> InterleavedHeaderPlace(const HeaderBlock& lo, const HeaderBlock* hi,
                                                  const HeaderBlock* exLo, const HeaderBlock* exHi);

}  // namespace vornis
