#pragma once
// What the probe reads of an image: its layout and its cartridge header's fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cart/copier_layout.h"
#include "common/counted_string.h"
#include "common/file_identity.h"
#include "common/image_format.h"

namespace vornis {

// How the cartridge maps its ROM, told by where its header sits in the image.
enum class CartMapping : std::uint8_t { LoROM, HiROM, ExHiROM };
// "LoROM", "HiROM", "ExHiROM".
const char* CartMappingName(CartMapping mapping);

// The raw bytes around the cartridge header that the probe keeps: the 16 before it (where a
// newer cartridge keeps its extended header, 0x7FB0..0x7FBF in a LoROM image) and the
// header's first 32 (0x7FC0..0x7FDF). cart/cart_features.h reads them.
constexpr std::size_t ExtendedHeaderSize = 16;
constexpr std::size_t HeaderFieldsSize = 0x20;
using CartHeaderBytes = std::array<std::uint8_t, ExtendedHeaderSize + HeaderFieldsSize>;

struct CartInfoRecord {
  ImageFormat Format = FormatNotAnImage;
  ImageFormat DefaultTarget = FormatNotAnImage;
  CountedString<22> FormatName;
  CountedString<22> RomName;
  std::uint8_t RomType = 0;
  std::uint8_t Version = 0;
  // Wide enough for the true size of every code up to MaxSizeCode (the split-file test and the
  // converter's copier header need it); in kilobits a 16-bit field would overflow from code 12.
  std::int32_t RomSizeMbit = 0;
  std::int64_t RamSizeKbit = 0;
  std::uint16_t MakerId = 0;
  std::int16_t HeaderSize = 0;
  CountedString<255> MakerName;
  // Beyond the design's record: where the cartridge header was found (the file position of its
  // first byte, copier header included), the mapping that place stands for, the file the
  // probe read, so that a later step can tell it is still the same file, and the header's raw
  // bytes.
  std::int64_t HeaderOffset = 0;
  CartMapping Mapping = CartMapping::LoROM;
  FileIdentity Identity;
  CartHeaderBytes HeaderBytes{};
  // The copier layout the file is in (cart/copier_layout.h) and what its copier header says;
  // whether the image is stored interleaved (cart/interleave.h: HeaderOffset is then where the
  // file keeps the header), or is in a layout that may interleave it while neither order shows
  // a sound header, so that the order is not told.
  CopierLayout Layout = CopierLayout::Headerless;
  CopierHeaderFields CopierSays;
  bool Interleaved = false;
  bool InterleaveUnclear = false;
  // Another kind than a cartridge (cart/cart_kind.h): a Satellaview pack or a Sufami Turbo
  // image, with the title and date its own header holds. The design's fields above are read
  // as for a cartridge all the same; what shows them shows these in their place.
  std::uint8_t KindCode = 0;  // a CartKind
  std::string KindTitle;
  int KindMonth = 0, KindDay = 0;
};

// Size codes run to 13 (64 Mbit) on real cartridges. Codes above MaxSizeCode are held as
// MaxSizeCode: 1,048,576 Mbit of ROM, 1,073,741,824 Kbit of RAM, so a size, even ROM size x 16
// for the copier header, stays well inside 32 signed bits for any code byte. A code that large
// never matches a real file, and the copier header's size byte (ROM size x 16 mod 256) is 0
// for every code from 11 up, capped or not.
constexpr std::uint8_t MaxSizeCode = 27;

// The largest size code a cartridge states (64 Mbit of ROM); a code above it is no size at all
// (a byte of something else read as a header), and is shown as the code it is.
constexpr std::uint8_t LargestRealSizeCode = 13;
// "code 0x56 (not a size)" for such a code; empty for a code that is a size.
std::string NotASizeText(std::uint8_t code);

// Names of the cartridge types, indexed by RomType.
extern const std::array<const char*, 3> RomTypeNames;
// The type values that have a name.
constexpr bool InAcceptedRomTypes(std::uint8_t romType) {
  return romType <= 2;
}

}  // namespace vornis
