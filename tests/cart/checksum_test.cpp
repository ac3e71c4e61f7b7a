#include "cart/checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/mkimage/image_builder.h"

namespace vornis::test {
namespace {

struct Part {
  std::size_t length;
  std::uint8_t value;
};

std::vector<std::uint8_t> Parts(std::initializer_list<Part> parts) {
  std::vector<std::uint8_t> out;
  for (const Part& p : parts) out.insert(out.end(), p.length, p.value);
  return out;
}

// Sizes scaled down from real ones: the rule only looks at powers of two.
TEST(CartChecksum, MirrorsWhatLiesAboveTheLargestPowerOfTwo) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
    std::uint16_t sum;
  } cases[] = {
      {"empty", {}, 0},
      {"a power of two is summed once", Parts({{4096, 1}}), 4096},
      {"16 + 8: the last part twice", Parts({{2048, 1}, {1024, 2}}), 2048 + 2 * 1024 * 2},
      {"16 + 4: the last part four times", Parts({{2048, 1}, {512, 3}}), 2048 + 4 * 512 * 3},
      {"16 + 8 + 4: mirrored inside the mirrored part", Parts({{2048, 1}, {1024, 2}, {512, 3}}),
       2048 + 1024 * 2 + 2 * 512 * 3},
      {"the sum wraps at 16 bits", Parts({{512, 0xFF}, {2, 1}}), (512 * 0xFF + 256 * 2) & 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CartChecksum(c.image), c.sum);
  }
}

// The bytes are added many at a time: pieces of every length around the wide steps, starting
// anywhere, all 0xFF bytes (the largest a lane holds) and random ones, against a plain sum. A
// power-of-two image counts each byte once.
TEST(CartChecksum, PiecesOfAnyLengthAndPlaceAddUpAsByteByByte) {
  std::mt19937 random(28);
  for (const bool saturated : {true, false}) {
    SCOPED_TRACE(saturated);
    std::vector<std::uint8_t> image(std::size_t{1} << 22);
    for (auto& b : image) b = saturated ? 0xFF : static_cast<std::uint8_t>(random());
    std::uint32_t plain = 0;
    for (const std::uint8_t b : image) plain += b;
    CartChecksumSum sum(static_cast<std::int64_t>(image.size()));
    std::size_t at = 0;
    for (std::size_t piece = 0; at < image.size(); ++piece) {
      // Short pieces first, every length to 200, then long ones past the 1 MiB blocks.
      const std::size_t len =
          std::min(image.size() - at, piece <= 200 ? piece : random() % 1'500'000);
      sum.Add(std::span(image).subspan(at, len));
      at += len;
    }
    EXPECT_EQ(sum.Sum(), static_cast<std::uint16_t>(plain));
  }
}

// The fixture builder reckons the sum its own way, address by address as the console reads
// the ROM; the two must agree on every size, most of all those with gaps between powers of
// two, where the parts above the largest power are counted more than once.
TEST(CartChecksum, AgreesWithTheFixtureBuildersOwnReckoning) {
  constexpr std::size_t KiB = 1024, Mbit = 128 * KiB;
  std::mt19937 random(14);
  for (const std::size_t size : {1 * Mbit, 16 * Mbit + 4 * Mbit + 1 * Mbit, 96 * KiB, 224 * KiB,
                                 12 * Mbit, 24 * Mbit, 48 * Mbit, 3 * KiB + 1}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> image(size);
    for (auto& b : image) b = static_cast<std::uint8_t>(random());
    EXPECT_EQ(CartChecksum(image), mkimage::MirroredChecksum(image));
  }
}

// The sum taken as the bytes stream in, in pieces of any size, is the sum over them at once.
TEST(CartChecksum, AddedInPiecesAsAtOnce) {
  std::mt19937 random(15);
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{65536}, std::size_t{3 * 65536 + 100}, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> image(size);
    for (auto& b : image) b = static_cast<std::uint8_t>(random());
    CartChecksumSum sum(static_cast<std::int64_t>(size));
    for (std::size_t at = 0; at < size;) {
      const std::size_t n = std::min<std::size_t>(size - at, 1 + random() % 70000);
      sum.Add(std::span(image).subspan(at, n));
      at += n;
    }
    sum.Add(std::vector<std::uint8_t>(100, 0xFF));  // past the image's length: ignored
    EXPECT_EQ(sum.Sum(), CartChecksum(image));
  }
}

// The wide additions against the fixture builder's plain reckoning, one byte and one address
// at a time, on sizes that are no power of two and no multiple of the sixteen or sixty-four
// bytes added at once, the bytes arriving in pieces of odd lengths (as reads cut them).
TEST(CartChecksum, OddSizesInOddPiecesAsAPlainByteLoop) {
  constexpr std::size_t KiB = 1024;
  std::mt19937 random(16);
  const std::size_t sizes[] = {1,
                               2,
                               15,
                               17,
                               63,
                               65,
                               100,
                               1000,
                               4095,
                               4097,
                               3 * KiB + 1,
                               96 * KiB + 7,
                               160 * KiB + 63,
                               (1 << 20) + 17,
                               (3 << 20) + 65};
  for (const std::size_t size : sizes) {
    for (const bool saturated : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (saturated ? " bytes of 0xFF" : " random bytes"));
      std::vector<std::uint8_t> image(size);
      for (auto& b : image) b = saturated ? 0xFF : static_cast<std::uint8_t>(random());
      CartChecksumSum sum(static_cast<std::int64_t>(size));
      for (std::size_t at = 0; at < size;) {
        const std::size_t n = std::min<std::size_t>(size - at, 1 + random() % 9000);
        sum.Add(std::span(image).subspan(at, n));
        at += n;
      }
      EXPECT_EQ(sum.Sum(), mkimage::MirroredChecksum(image));
    }
  }
}

}  // namespace
}  // namespace vornis::test
