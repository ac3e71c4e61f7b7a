#pragma once
// The cartridge checksum as the cartridge header defines it: the 16-bit sum of every byte of
// the image (copier header left out). An image whose size is not a power of two is summed as
// the console sees it: the part above the largest power of two is mirrored until it fills a
// second such power (a 24 Mbit image counts its last 8 Mbit twice), and the same again inside
// that part when it is not a power of two itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vornis {

// The sum built up as the image's bytes come in order, for a reader that streams the image
// once for several purposes (the command line also takes its CRC-32 in the same pass).
class CartChecksumSum {
 public:
  // length: the whole image's size in bytes, which decides how its parts are counted.
  explicit CartChecksumSum(std::int64_t length);
  // The next bytes of the image, in order; bytes past its length are ignored.
  void Add(std::span<const std::uint8_t> bytes);
  // The checksum of the bytes added so far (the image's once all of it was added).
  std::uint16_t Sum() const;

 private:
  struct Stretch {
    std::int64_t Start;
    std::int64_t Length;
    std::uint64_t Times;
  };
  // At most one per bit of the size, and one more; only the first count_ are ever set or read,
  // so the rest is left as it is (the sum is made once per image).
  std::array<Stretch, 65> parts_;
  std::size_t count_ = 0;
  std::size_t part_ = 0;  // the stretch the next byte belongs to
  std::int64_t pos_ = 0;  // bytes added so far
  std::uint64_t partSum_ = 0;
  std::uint16_t total_ = 0;
};

// The sum over bytes in memory (the fixture builder's form).
std::uint16_t CartChecksum(std::span<const std::uint8_t> image);

// Whether the header's stored checksum and complement are right for an image that sums to
// computed: the checksum equal to it and the pair adding up to 0xFFFF.
constexpr bool ChecksumAgrees(std::uint16_t stored, std::uint16_t complement,
                              std::uint16_t computed) {
  return stored == computed && static_cast<std::uint16_t>(stored ^ complement) == 0xFFFF;
}

}  // namespace vornis
