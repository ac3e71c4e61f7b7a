#pragma once
// What the command line tells of an image beyond the probe's record: the cartridge header's
// raw bytes, the CRC-32 and the checksum of the image, read from the file the probe has just
// read.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "cart/cart_info.h"
#include "cart/header_place.h"
#include "db/image_hashes.h"

namespace vornis {

// The header's first 32 bytes: the fields up to the checksum (cart/header_place.h).
constexpr std::size_t HeaderBytes = 0x20;

// The image is streamed through one buffer of this size, never held whole.
constexpr std::size_t ImageReadBufferSize = 1 << 16;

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

// Every byte of the file the pass reads, in order, with its position.
using SeenBytes = std::function<void(std::int64_t pos, std::span<const std::uint8_t> bytes)>;

// Reads the facts of the image in the open file fd, which the probe found to be info (the
// file's size is info.Identity.Size), in one pass through buffer: the header's bytes, the
// hashes (and whatever plan asks beyond the image) and the checksum together. The buffer may
// already hold the file's first `have` bytes, which the pass takes before it reads on; every
// byte of the file goes to seen as well, when it is given. The empty text on success, else the
// reason in words; a file that ends before its size is refused rather than described wrongly.
std::string ReadFactsFrom(int fd, const CartInfoRecord& info, ImageFacts& facts,
                          const HashPlan& plan, std::span<std::uint8_t> buffer, std::size_t have,
                          const SeenBytes& seen = {});

// Reads the facts of the image at name, which the probe found to be info, hashing what plan
// asks beyond the image in the same pass. The empty text on success, else the reason in words;
// a file that is no longer the one the probe read (another file under the name, another size)
// is refused rather than described wrongly.
std::string ReadImageFacts(const std::string& name, const CartInfoRecord& info, ImageFacts& facts,
                           const HashPlan& plan = {});

}  // namespace vornis
