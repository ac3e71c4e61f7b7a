#pragma once
// What the command line tells of an image beyond the probe's record: the cartridge header's
// raw bytes, the CRC-32 and the checksum of the image, read from the file the probe has just
// read through the hashing stream.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "cart/cart_info.h"
#include "cart/header_place.h"
#include "db/image_hashes.h"
#include "image_stream/image_stream.h"

namespace vornis {

// The header's first 32 bytes: the fields up to the checksum (cart/header_place.h).
constexpr std::size_t HeaderBytes = HeaderFieldBytes;

// The image is streamed through one buffer of this size, never held whole.
constexpr std::size_t ImageReadBufferSize = 1 << 16;

// What the hashing stream found (image_stream/image_stream.h), and the image's CRC-32 as the
// reports name it.
struct ImageFacts : ImageRead {
  std::uint32_t Crc32 = 0;  // of the image without its copier header
};

// The facts of a read, or its reason in words.
Result<ImageFacts> FactsOf(ImageReadResult read);

// Every byte of the file the pass reads, in order, with its position.
using SeenBytes = std::function<void(std::int64_t pos, std::span<const std::uint8_t> bytes)>;

// Reads the facts of the image in the open file fd, which the probe found to be info (the
// file's size is info.Identity.Size), in one pass through buffer: the header's bytes, the
// hashes (and whatever plan asks beyond the image) and the checksum together. The buffer may
// already hold the file's first `have` bytes, which the pass takes before it reads on; every
// byte of the file goes to seen as well, when it is given. A file that ends before its size
// is refused, with the reason in words, rather than described wrongly.
Result<ImageFacts> ReadFactsFrom(int fd, const CartInfoRecord& info, const HashPlan& plan,
                                 std::span<std::uint8_t> buffer, std::size_t have,
                                 const SeenBytes& seen = {});

// Reads the facts of the image at name, which the probe found to be info, hashing what plan
// asks beyond the image in the same pass. A file that is no longer the one the probe read
// (another file under the name, another size) is refused rather than described wrongly.
Result<ImageFacts> ReadImageFacts(const std::string& name, const CartInfoRecord& info,
                                  const HashPlan& plan = {});

}  // namespace vornis
