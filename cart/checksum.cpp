#include "cart/checksum.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <vector>

namespace vornis {
namespace {

// One stretch of the image and how many times the console's view counts it. The stretches
// follow each other and cover the image exactly once, so both forms read it in order.
struct Stretch {
  std::int64_t Start = 0;
  std::int64_t Length = 0;
  std::uint64_t Times = 0;
};

// At most one stretch per bit of the size, and one more.
using Stretches = std::array<Stretch, 65>;

// The image's length bytes are counted as filling `fill` bytes (a power of two, not less than
// length): its largest power-of-two part once per doubling up to fill, the rest mirrored the
// same way into a part of that power's size.
std::size_t Split(std::int64_t length, Stretches& out) {
  std::size_t n = 0;
  if (length <= 0) return n;
  auto whole = static_cast<std::uint64_t>(length);
  std::uint64_t fill = std::bit_ceil(whole);
  std::uint64_t times = 1;
  std::int64_t start = 0;
  while (whole > 0) {
    const std::uint64_t part = std::bit_floor(whole);
    if (part == whole) {
      out[n++] = {start, static_cast<std::int64_t>(part), times * (fill / part)};
      break;
    }
    // part < whole < fill, so fill is 2 x part: the first part once (times the doublings
    // already made), the rest mirrored into the second part.
    times *= fill / (2 * part);
    out[n++] = {start, static_cast<std::int64_t>(part), times};
    start += static_cast<std::int64_t>(part);
    whole -= part;
    fill = part;
  }
  return n;
}

std::uint16_t Weighted(std::uint64_t sum, std::uint64_t times) {
  return static_cast<std::uint16_t>((sum & 0xFFFF) * (times & 0xFFFF));
}

constexpr std::size_t ReadBuffer = 1 << 16;

}  // namespace

std::uint16_t CartChecksum(std::span<const std::uint8_t> image) {
  Stretches parts{};
  const std::size_t n = Split(static_cast<std::int64_t>(image.size()), parts);
  std::uint16_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t sum = 0;
    for (const std::uint8_t b : image.subspan(static_cast<std::size_t>(parts[i].Start),
                                              static_cast<std::size_t>(parts[i].Length)))
      sum += b;
    total = static_cast<std::uint16_t>(total + Weighted(sum, parts[i].Times));
  }
  return total;
}

ChecksumRead CartChecksumOfFile(int fd, std::int64_t start, std::int64_t length) {
  ChecksumRead result;
  Stretches parts{};
  const std::size_t n = Split(length, parts);
  std::vector<std::uint8_t> buffer(ReadBuffer);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t sum = 0;
    std::int64_t left = parts[i].Length;
    std::int64_t pos = start + parts[i].Start;
    while (left > 0) {
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, ReadBuffer));
      const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(pos));
      if (got < 0) {
        if (errno == EINTR) continue;
        result.Error = errno;
        return result;
      }
      if (got == 0) {
        result.Short = true;
        return result;
      }
      for (ssize_t k = 0; k < got; ++k) sum += buffer[static_cast<std::size_t>(k)];
      left -= got;
      pos += got;
    }
    result.Sum = static_cast<std::uint16_t>(result.Sum + Weighted(sum, parts[i].Times));
  }
  return result;
}

}  // namespace vornis
