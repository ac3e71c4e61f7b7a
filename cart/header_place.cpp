#include "cart/header_place.h"

namespace vornis {
namespace {

std::uint16_t Word(const HeaderBlock& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool MapModeFits(CartMapping place, std::uint8_t mode) {
  return MapModeNamesPlace(place, mode);
}

// ASCII, JIS X 0201 katakana and blanks.
bool Printable(std::uint8_t b) {
  return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}

// A name: printable from the first byte on, ended by zeros or by the end of the field. An
// empty field is no name; a field of blanks is one.
bool NamePrintable(const HeaderBlock& b) {
  if (b[0] == 0) return false;
  std::size_t i = 0;
  while (i < TitleLength && b[i] != 0)
    if (!Printable(b[i++])) return false;
  for (; i < TitleLength; ++i)
    if (b[i] != 0) return false;
  return true;
}

// 1 to 64 Mbit: every size a cartridge of this console was made in.
bool SizeCodeFits(const HeaderBlock& b) {
  return b[RomSizeCodeAt] >= 7 && b[RomSizeCodeAt] <= 13;
}

// The pair sums to 0xFFFF; so does the placeholder 0xAAAA/0x5555 that assemblers leave.
bool ChecksumPairSums(const HeaderBlock& b) {
  return (Word(b, ComplementAt) ^ Word(b, ChecksumAt)) == 0xFFFF;
}

// The console starts in bank 0 at the vector: it must point into ROM, at 0x8000 or above.
bool ResetInRom(const HeaderBlock& b) {
  return Word(b, ResetVectorAt) >= 0x8000;
}

// A place's own fields vouch for it: the map-mode byte names this place, and the checksum
// pair, or a name together with a reset vector, agrees.
bool Strong(CartMapping place, const HeaderBlock& b) {
  return MapModeFits(place, b[MapModeAt]) &&
         (ChecksumPairSums(b) || (NamePrintable(b) && ResetInRom(b)));
}

int Agreeing(const HeaderBlock& b) {
  return int{ChecksumPairSums(b)} + int{NamePrintable(b)} + int{ResetInRom(b)} +
         int{SizeCodeFits(b)};
}

}  // namespace

// The map modes of the cartridge documentation, each at the place its boards keep the header
// (0x3x is the same board with fast ROM):
//   0x20 LoROM, 0x22 S-DD1 (mode 22, mappable), 0x23 SA-1 (mode 23, mappable): 0x7FC0
//   0x21 HiROM, 0x2A SPC7110 (HiROM, mappable): 0xFFC0
//   0x25 ExHiROM: 0x40FFC0
bool MapModeNamesPlace(CartMapping place, std::uint8_t mode) {
  switch (mode & 0xEF) {
    case 0x20:
    case 0x22:
    case 0x23:
      return place == CartMapping::LoROM;
    case 0x21:
    case 0x2A:
      return place == CartMapping::HiROM;
    case 0x25:
      return place == CartMapping::ExHiROM;
    default:
      return false;
  }
}

// An interleaved image keeps the header of its plain 0xFFC0 in its first block, at 0x7FC0, and
// an ExHiROM image that of its plain 0x40FFC0 at 0x407FC0. It is told where a header that
// vouches for the HiROM (or ExHiROM) place stands there and none stands where a plain image
// would keep it.
std::optional<CartMapping> InterleavedHeaderPlace(const HeaderBlock& lo, const HeaderBlock* hi,
                                                  const HeaderBlock* exLo,
                                                  const HeaderBlock* exHi) {
  if (exLo != nullptr && Strong(CartMapping::ExHiROM, *exLo) &&
      !(exHi != nullptr && Strong(CartMapping::ExHiROM, *exHi)))
    return CartMapping::ExHiROM;
  if (Strong(CartMapping::HiROM, lo) && !(hi != nullptr && Strong(CartMapping::HiROM, *hi)))
    return CartMapping::HiROM;
  return std::nullopt;
}

bool VouchesFor(CartMapping place, const HeaderBlock& block) {
  return Strong(place, block);
}

std::int64_t HeaderPlaceOf(CartMapping mapping) {
  switch (mapping) {
    case CartMapping::HiROM:
      return HiRomHeaderAt;
    case CartMapping::ExHiROM:
      return ExHiRomHeaderAt;
    case CartMapping::LoROM:
      break;
  }
  return LoRomHeaderAt;
}

// The rule, in order:
//  1. 0x7FC0 stays whenever its header is plausible: the fields the design reads look like a
//     header (a printable name and a ROM size of 1 to 64 Mbit), or its own fields vouch for
//     LoROM (Strong). Every image the design read right keeps being read there.
//  2. Otherwise a place that its own fields vouch for (Strong) wins: 0xFFC0 or 0x40FFC0.
//  3. Both vouched for: the one with more agreeing fields; equal counts are a tie.
//  4. Nothing vouched for, or a tie: 0x7FC0, as designed.
// It looks only at the blocks it is given, so the same bytes always give the same place.
CartMapping ChooseHeaderPlace(const HeaderBlock& lo, const HeaderBlock* hi,
                              const HeaderBlock* exHi) {
  if ((NamePrintable(lo) && SizeCodeFits(lo)) || Strong(CartMapping::LoROM, lo))
    return CartMapping::LoROM;
  const bool hiWins = hi && Strong(CartMapping::HiROM, *hi);
  const bool exHiWins = exHi && Strong(CartMapping::ExHiROM, *exHi);
  if (hiWins && exHiWins) {
    const int h = Agreeing(*hi), e = Agreeing(*exHi);
    if (h == e) return CartMapping::LoROM;
    return h > e ? CartMapping::HiROM : CartMapping::ExHiROM;
  }
  if (hiWins) return CartMapping::HiROM;
  if (exHiWins) return CartMapping::ExHiROM;
  return CartMapping::LoROM;
}

}  // namespace vornis
