#pragma once
// Cartridge kinds that keep another header than a cartridge's: Satellaview (BS-X) memory packs,
// whose header at the LoROM or HiROM place holds a 16-byte title, the pack's block-allocation
// flags, a broadcast date with the month in the high nibble, the map mode and type and 0x33 or
// 0xFF where a cartridge keeps its licensee; and Sufami Turbo images, which begin with
// "BANDAI SFC-ADX" and their title at 0x10 (the BIOS: "SFC-ADX BACKUP" there). Their sizes are
// the file's; their checksums are not the cartridge's and are not claimed.
//
//   Satellaview header, from its place:  +0x00 title, 16 bytes   +0x10 block flags, 4 bytes
//   +0x14 limited starts   +0x16 month << 4   +0x17 day << 3   +0x18 map mode (0x20/0x21, fast
//   0x30/0x31)   +0x19 type (bits 0-3 and 6 clear)   +0x1A 0x33 or 0xFF
//   Sufami Turbo, from the image's start: +0x00 "BANDAI SFC-ADX"   +0x10 title, 14 bytes

#include <cstdint>
#include <optional>
#include <string>

#include "cart/header_place.h"

namespace vornis {

enum class CartKind : std::uint8_t { Cartridge, Satellaview, SufamiTurbo, SufamiTurboBios };

// "cartridge", "satellaview", "sufami_turbo", "sufami_turbo_bios": the word for scripts.
const char* CartKindKey(CartKind kind);
// "Satellaview memory pack", "Sufami Turbo game", "Sufami Turbo BIOS", "cartridge".
const char* CartKindName(CartKind kind);

struct CartKindFacts {
  CartKind Kind = CartKind::Cartridge;
  std::string Title;  // the bytes as the header holds them, trailing blanks and zeros left off
  int Month = 0;      // Satellaview: 1..12, 0 when none is stated
  int Day = 0;
};

// The kind as the details say it: "Satellaview memory pack, dated 4/12", "Sufami Turbo BIOS";
// empty for a cartridge.
std::string CartKindText(std::uint8_t kindCode, int month, int day);

// A Sufami Turbo image, from its first 32 bytes (past any copier header).
std::optional<CartKindFacts> SufamiTurboOf(const std::uint8_t* first32);
// A Satellaview pack's header at place (LoROM or HiROM), from its block.
std::optional<CartKindFacts> SatellaviewOf(const HeaderBlock& block, CartMapping place);

}  // namespace vornis
