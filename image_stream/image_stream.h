#pragma once
// The one hashing stream of an image. Whatever reads an image's bytes (a file, an archive
// member, the details window, the database commands) feeds them here in the file's order, and
// this makes, in one pass, the hashes the databases match by (db/image_hashes.h), the
// cartridge header's first bytes and the checksum the header defines, and checks once for all
// readers that exactly the file the probe found went by.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cart/cart_info.h"
#include "cart/checksum.h"
#include "cart/interleave.h"
#include "common/result.h"
#include "db/image_hashes.h"

namespace vornis {

// The cartridge header's first bytes: the fields up to the checksum (cart/header_place.h).
constexpr std::size_t HeaderFieldBytes = 0x20;

// What a file or a stream was, when its bytes were not those of the file the probe read.
constexpr const char* ChangedReason = "changed while it was read";

// What one pass over an image found.
struct ImageRead {
  // The image's hashes (of its plain order, after any copier header) and whatever the plan
  // asked for beyond them.
  ImageHashes Hashes;
  std::array<std::uint8_t, HeaderFieldBytes> Header{};
  // The checksum of the image as the header defines it, and whether the stored pair agrees.
  std::uint16_t ComputedChecksum = 0;
  bool ChecksumValid = false;

  std::uint16_t Word(std::size_t at) const {
    return static_cast<std::uint16_t>(Header[at] | Header[at + 1] << 8);
  }
};

// Read: every byte went by; Stopped: the reader's progress asked to stop; Failed: see Error.
enum class ReadOutcome : unsigned char { Read, Stopped, Failed };
using ImageReadResult = Result<ImageRead, ReadOutcome>;

class ImageStream {
 public:
  // info: what the probe found (its copier header, cartridge header place, interleave, and
  // the file's size); plan: what to hash beyond the image.
  ImageStream(const CartInfoRecord& info, const HashPlan& plan);

  // The file's next bytes, from its first, in pieces of any size. False once more came than
  // the file holds: the source is no longer what the probe read.
  bool Feed(std::span<const std::uint8_t> bytes);

  std::int64_t Fed() const { return fed_; }
  // Of the image after its copier header, for progress: fed so far, and its whole size.
  std::int64_t ImageDone() const;
  std::int64_t ImageSize() const { return size_ - imageStart_; }

  // Read with what was found when exactly the file's bytes came; otherwise Failed with
  // changedReason. Once.
  ImageReadResult Finish(std::string_view changedReason = ChangedReason);

 private:
  std::int64_t size_;
  std::int64_t imageStart_;
  std::int64_t headerAt_;
  bool wholeFile_;
  std::int64_t fed_ = 0;
  bool overrun_ = false;
  ImageHasher hasher_;
  CartChecksumSum sum_;
  PlainOrder plain_;
  ImageRead read_;
};

}  // namespace vornis
