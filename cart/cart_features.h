#pragma once
// What a cartridge header tells beyond the design's record: the chips on the board and whether
// it keeps RAM, a battery or a clock, the region and the video standard it implies, the ROM
// speed, the extended header (maker code, game code, expansion RAM) and the licensee's name.
// Pure functions of the header's raw bytes (CartInfoRecord::HeaderBytes, which the probe
// keeps); nothing here reads a file. Every text is printable ASCII, whatever the bytes hold.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cart/cart_info.h"
#include "cart/licensee_names.h"

namespace vornis {

struct CartFeatures {
  // The chips beyond ROM and RAM that the type byte names, from its high nibble (and, for a
  // custom chip, the sub-type byte of the extended header's place): "DSP", "SuperFX",
  // "OBC1", "SA-1", "S-DD1", "S-RTC", "SPC7110", "ST010/ST011", "ST018", "Cx4", "other" or
  // "custom". Empty for a cartridge without a co-processor and for a type byte whose low
  // nibble names no known layout (then KnownType is false).
  std::vector<std::string> Chips;
  bool KnownType = false;
  bool HasRam = false;
  bool HasBattery = false;
  bool HasRtc = false;

  std::uint8_t RegionCode = 0;
  // "Japan", "USA", "Europe", ...; empty for a code no documentation names.
  std::string RegionName;
  // "NTSC" or "PAL"; empty when the region implies neither (unknown, or sold everywhere).
  std::string Video;
  // Bit 4 of the map-mode byte: the ROM runs at the fast access speed (FastROM).
  bool FastRom = false;

  // The licensee byte is 0x33: the 16 bytes before the header are the extended header.
  bool HasExtendedHeader = false;
  // Its maker code (2 characters) and game code (4 characters); empty without the extended
  // header. A byte that is not printable ASCII shows as '?'.
  std::string MakerCode;
  std::string GameCode;
  // Its expansion RAM size in kilobits (code n: 2^(n+3), code 0: none); 0 without it.
  std::int64_t ExpansionRamKbit = 0;
  std::uint8_t ExpansionRamCode = 0;  // as stated, for a code that is no size (NotASizeText)

  // The licensee's code as two characters: the old licensee byte in hexadecimal, or the
  // maker code when the extended header holds it.
  std::string LicenseeCode;
  // Its name from the documented lists; empty for a code they do not name.
  std::string LicenseeName;

  friend bool operator==(const CartFeatures&, const CartFeatures&) = default;
};

CartFeatures DescribeCart(const CartHeaderBytes& bytes);
inline CartFeatures DescribeCart(const CartInfoRecord& info) {
  return DescribeCart(info.HeaderBytes);
}

}  // namespace vornis
