#pragma once
// The cartridge checksum as the cartridge header defines it: the 16-bit sum of every byte of
// the image (copier header left out). An image whose size is not a power of two is summed as
// the console sees it: the part above the largest power of two is mirrored until it fills a
// second such power (a 24 Mbit image counts its last 8 Mbit twice), and the same again inside
// that part when it is not a power of two itself.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vornis {

// The sum over bytes in memory (the fixture builder's form).
std::uint16_t CartChecksum(std::span<const std::uint8_t> image);

struct ChecksumRead {
  std::uint16_t Sum = 0;
  int Error = 0;       // errno of a read that failed; 0 when none did
  bool Short = false;  // the file ended before the image did
  bool Ok() const { return Error == 0 && !Short; }
};

// The sum over length bytes of fd from position start, read in order through a bounded
// buffer, so an image of any size costs the same memory.
ChecksumRead CartChecksumOfFile(int fd, std::int64_t start, std::int64_t length);

}  // namespace vornis
