#pragma once
// What the command line tells of an image beyond the probe's record: the cartridge header's
// raw bytes, the CRC-32 and the checksum of the image, read from the file the probe has just
// read.

#include <array>
#include <cstdint>
#include <string>

#include "cart/cart_info.h"
#include "cart/header_place.h"
#include "db/image_hashes.h"

namespace vornis {

// The header's first 32 bytes: the fields up to the checksum (cart/header_place.h).
constexpr std::size_t HeaderBytes = 0x20;

struct ImageFacts {
  std::array<std::uint8_t, HeaderBytes> Header{};
  std::uint32_t Crc32 = 0;  // of the image without its copier header
  // SHA-1 and CRC-32 of the image, and whatever else the plan asked for (db/image_hashes.h).
  ImageHashes Hashes;
  // The checksum of the image as the header defines it, and whether the stored pair agrees.
  std::uint16_t ComputedChecksum = 0;
  bool ChecksumValid = false;

  std::uint16_t Word(std::size_t at) const {
    return static_cast<std::uint16_t>(Header[at] | Header[at + 1] << 8);
  }
};

// Reads the facts of the image at name, which the probe found to be info, hashing what plan
// asks beyond the image in the same pass. The empty text on success, else the reason in words;
// a file that is no longer the one the probe read (another file under the name, another size)
// is refused rather than described wrongly.
std::string ReadImageFacts(const std::string& name, const CartInfoRecord& info, ImageFacts& facts,
                           const HashPlan& plan = {});

}  // namespace vornis
