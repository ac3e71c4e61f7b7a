#pragma once
// The sample-image maker: writes cartridge images, headered or not, with any header field set.
// The program's tests use it as their fixture builder; `make run` uses its command to fill the
// sample folder.
//
// Layout written (positions in the cartridge header count from the end of the copier header):
//   copier header (512 bytes, when CopierHeader): bytes 0-1 = the data after it in 8 KiB blocks
//     (rounded up, little endian), the rest 0;
//     bytes 17..32 are 0, or HeaderSumBytes when set (they lie in the image when headerless)
//   0x7FC0  Name, at most 22 bytes, the rest of 0x7FC0..0x7FD5 filled with NameFill
//   0x7FD6  RomType    0x7FD7 RomSizeCode   0x7FD8 RamSizeCode
//   0x7FD9  MakerHigh  0x7FDA MakerLow      0x7FDB Version
// Every other byte is a pattern of its position, so a copy can be checked byte for byte. In a
// headerless image the pattern is chosen so that bytes 17..32 never sum to 0 by chance.
// Fields that lie past the end of the file are left out.
//
// With a Layout, the image is laid out as a real cartridge is: the header sits at its
// mapping's place (0x7FC0, 0xFFC0 or 0x40FFC0 past the copier header) with the fields above
// moved along, the name is 21 bytes and followed by the map-mode byte, then:
//   +0x1C  checksum complement   +0x1E checksum (both little-endian)
//   +0x3C  reset vector
// and the first 32 KiB of the image may be zero, as in many HiROM images (bytes 17..32
// included, when headerless).
//
// With ExtendedHeader, its 16 bytes go just before the header (0x7FB0 for LoROM): maker code
// (2 characters), game code (4), 7 reserved, expansion RAM code, special version, chip sub-type.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Only the names of the three mappings come from the program (a plain enum); every position,
// field and sum here is the builder's own.
#include "cart/cart_info.h"

namespace vornis::mkimage {

struct CartLayout {
  CartMapping Mapping = CartMapping::LoROM;
  std::uint8_t MapMode = 0x20;
  std::uint16_t Checksum = 0x0000;
  std::uint16_t Complement = 0xFFFF;
  std::uint16_t ResetVector = 0x8000;
  bool ZeroFirstBank = false;
};

struct ImageRecipe {
  std::int64_t Size = 1 << 20;  // bytes in the file, copier header included
  bool CopierHeader = false;
  std::optional<std::array<std::uint8_t, 16>> HeaderSumBytes;  // file positions 17..32
  std::string Name = "VORNIS TEST CART";
  std::uint8_t NameFill = 0x00;
  std::uint8_t RomType = 0;
  std::uint8_t RomSizeCode = 10;  // 8 Mbit
  std::uint8_t RamSizeCode = 0;
  std::uint8_t MakerHigh = 0x00;
  std::uint8_t MakerLow = 0x01;
  std::uint8_t Version = 0;
  // Leave the data as holes (zeros) and write only the headers: for huge files.
  bool Sparse = false;
  std::optional<CartLayout> Layout;
  std::optional<std::array<std::uint8_t, 16>> ExtendedHeader;
};

// An extended header of the given maker code, game code, expansion RAM code and chip sub-type.
std::array<std::uint8_t, 16> ExtendedHeaderOf(const std::string& maker, const std::string& game,
                                              std::uint8_t expansionRam = 0,
                                              std::uint8_t subtype = 0);

// The byte at file position pos of the image recipe describes.
std::uint8_t ImageByte(const ImageRecipe& recipe, std::int64_t pos);
// The whole image in memory (small images only).
std::vector<std::uint8_t> ImageBytes(const ImageRecipe& recipe);
// Writes the image to path, replacing any file there. False (with errno set) on failure.
bool WriteImage(const std::string& path, const ImageRecipe& recipe);
// Writes bytes to path as they are. False on failure.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A headered or headerless image of the given megabits, with the smallest ROM size code that
// holds them (code 7 is 1 Mbit, each code above doubles it).
ImageRecipe ImageOfMbit(int mbit, bool copierHeader);

// The map-mode byte a cartridge of that mapping states (0x20, 0x21, 0x25).
std::uint8_t MapModeOf(CartMapping mapping);
// The cartridge checksum by the builder's own reckoning, written apart from the program's so
// that the tests hold one against the other: the 16-bit sum of the bytes a console reads over
// the next power of two of the image's size, each address past the end mirrored into the ROM.
std::uint16_t MirroredChecksum(std::span<const std::uint8_t> image);
// The recipe with the checksum pair set to the image's true checksum (MirroredChecksum) and
// its complement. Needs a Layout; not for sparse images.
ImageRecipe WithTrueChecksum(ImageRecipe recipe);
// A whole image of the given megabits laid out for the mapping: its map-mode byte, reset
// vector 0x8000, the first 32 KiB zero unless LoROM, and the true checksum.
ImageRecipe RealImage(CartMapping mapping, int mbit, bool copierHeader);
// Where the cartridge header starts in the file, copier header included.
std::int64_t HeaderPosition(const ImageRecipe& recipe);

}  // namespace vornis::mkimage
