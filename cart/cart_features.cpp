#include "cart/cart_features.h"

#include <algorithm>
#include <array>

namespace vornis {
namespace {

// Offsets within CartHeaderBytes: the extended header, then the header from its first byte.
// The layout is the one the Super NES development documentation gives for 0xFFB0..0xFFDF.
constexpr std::size_t MakerCodeAt = 0x00;     // 2 ASCII characters
constexpr std::size_t GameCodeAt = 0x02;      // 4 ASCII characters
constexpr std::size_t ExpansionRamAt = 0x0D;  // size code, 0 for none
constexpr std::size_t ChipSubtypeAt = 0x0F;   // which custom chip, for type 0xF?
constexpr std::size_t Header = ExtendedHeaderSize;
constexpr std::size_t MapModeAt = Header + 0x15;
constexpr std::size_t TypeAt = Header + 0x16;
constexpr std::size_t RegionAt = Header + 0x19;
constexpr std::size_t LicenseeAt = Header + 0x1A;

constexpr std::uint8_t ExtendedHeaderMark = 0x33;
constexpr std::uint8_t FastRomBit = 0x10;
constexpr std::uint8_t MaxExpansionCode = 27;  // as the header's other size codes are held

// The type byte's low nibble: what the board holds besides the ROM.
struct Layout {
  bool Known, Coprocessor, Ram, Battery, Rtc;
};
constexpr std::array<Layout, 16> Layouts = {{
    {true, false, false, false, false},  // 0 ROM
    {true, false, true, false, false},   // 1 ROM, RAM
    {true, false, true, true, false},    // 2 ROM, RAM, battery
    {true, true, false, false, false},   // 3 ROM, co-processor
    {true, true, true, false, false},    // 4 ROM, co-processor, RAM
    {true, true, true, true, false},     // 5 ROM, co-processor, RAM, battery
    {true, true, false, true, false},    // 6 ROM, co-processor, battery
    {false, false, false, false, false},
    {false, false, false, false, false},
    {true, true, true, true, true},   // 9 ROM, co-processor, RAM, battery, clock
    {true, true, true, true, false},  // A ROM, co-processor, RAM, battery
    {false, false, false, false, false},
    {false, false, false, false, false},
    {false, false, false, false, false},
    {false, false, false, false, false},
    {false, false, false, false, false},
}};

// The co-processor the type byte's high nibble names. 0xE is the group of special boards
// (the handheld adapter, the satellite receiver); 0xF leaves the chip to the sub-type byte.
std::string Coprocessor(std::uint8_t family, std::uint8_t subtype, std::uint8_t mapMode) {
  switch (family) {
    case 0x0:
      return "DSP";
    case 0x1:
      return "SuperFX";
    case 0x2:
      return "OBC1";
    case 0x3:
      return "SA-1";
    case 0x4:
      return "S-DD1";
    case 0x5:
      return "S-RTC";
    case 0xE:
      return "other";
    case 0xF:
      switch (subtype) {
        case 0x00:
          return "SPC7110";
        case 0x01:
          return "ST010/ST011";
        case 0x02:
          return "ST018";
        case 0x10:
          return "Cx4";
        default:
          // Its own map mode (0x3A) still tells the decompression chip.
          return mapMode == 0x3A ? "SPC7110" : "custom";
      }
    default:
      return "custom";
  }
}

struct Region {
  const char* Name;
  const char* Video;
};
// The destination codes: the country the cartridge was made for and the television it
// expects. France and Brazil are SECAM and PAL-M lands; the console sold there ran at 50 and
// 60 Hz, so they are PAL and NTSC here.
constexpr std::array<Region, 0x12> Regions = {{
    {"Japan", "NTSC"},
    {"USA", "NTSC"},
    {"Europe", "PAL"},
    {"Sweden", "PAL"},
    {"Finland", "PAL"},
    {"Denmark", "PAL"},
    {"France", "PAL"},
    {"Netherlands", "PAL"},
    {"Spain", "PAL"},
    {"Germany", "PAL"},
    {"Italy", "PAL"},
    {"China", "PAL"},
    {"Indonesia", "PAL"},
    {"Korea", "NTSC"},
    {"International", ""},
    {"Canada", "NTSC"},
    {"Brazil", "NTSC"},
    {"Australia", "PAL"},
}};

std::string Printable(const CartHeaderBytes& b, std::size_t at, std::size_t n) {
  std::string text;
  for (std::size_t i = at; i < at + n; ++i)
    text.push_back(b[i] >= 0x20 && b[i] < 0x7F ? static_cast<char>(b[i]) : '?');
  return text;
}

std::string Hex2(std::uint8_t byte) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  return {Digits[byte >> 4], Digits[byte & 15]};
}

}  // namespace

CartFeatures DescribeCart(const CartHeaderBytes& b) {
  CartFeatures f;
  const std::uint8_t type = b[TypeAt];
  const Layout& layout = Layouts[type & 0x0F];
  f.KnownType = layout.Known;
  f.HasRam = layout.Ram;
  f.HasBattery = layout.Battery;
  f.HasRtc = layout.Rtc;
  if (layout.Coprocessor) {
    f.Chips.push_back(
        Coprocessor(static_cast<std::uint8_t>(type >> 4), b[ChipSubtypeAt], b[MapModeAt]));
    if (f.Chips.front() == "S-RTC") f.HasRtc = true;
  }

  f.RegionCode = b[RegionAt];
  if (f.RegionCode < Regions.size()) {
    f.RegionName = Regions[f.RegionCode].Name;
    f.Video = Regions[f.RegionCode].Video;
  }
  f.FastRom = (b[MapModeAt] & FastRomBit) != 0;

  const std::uint8_t licensee = b[LicenseeAt];
  f.HasExtendedHeader = licensee == ExtendedHeaderMark;
  if (f.HasExtendedHeader) {
    f.MakerCode = Printable(b, MakerCodeAt, 2);
    f.GameCode = Printable(b, GameCodeAt, 4);
    f.ExpansionRamCode = b[ExpansionRamAt];
    const std::uint8_t code = std::min(b[ExpansionRamAt], MaxExpansionCode);
    f.ExpansionRamKbit = code == 0 ? 0 : std::int64_t{1} << (code + 3);
    f.LicenseeCode = f.MakerCode;
    f.LicenseeName = NewMakerName(f.MakerCode);
  } else {
    f.LicenseeCode = Hex2(licensee);
    f.LicenseeName = OldLicenseeName(licensee);
  }
  return f;
}

}  // namespace vornis
