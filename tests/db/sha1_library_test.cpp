// SHA-1 as the program takes it: from the library where it loads, else from the portable
// stand-in. Both give the standard digests, and the same digest however the bytes are split
// across updates, at every length around the block's edges.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/sha1_library.h"

namespace vornis {
namespace {

std::string Hex(const std::array<std::uint8_t, 20>& d) {
  static const char* const digits = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : d) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// The digest of bytes fed in pieces of `piece` bytes (all at once for 0).
std::string DigestOf(const Sha1Functions& f, const std::vector<std::uint8_t>& bytes,
                     std::size_t piece) {
  sha1_ctx ctx{};
  f.Init(&ctx);
  const std::size_t step = piece == 0 ? bytes.size() : piece;
  for (std::size_t at = 0; at < bytes.size(); at += step)
    f.Update(&ctx, std::min(step, bytes.size() - at), bytes.data() + at);
  std::array<std::uint8_t, 20> d{};
  f.Digest(&ctx, d.size(), d.data());
  return Hex(d);
}

std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(Sha1Library, BothGiveTheStandardDigests) {
  const struct {
    std::string Text;
    const char* Digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1'000'000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Sha1Functions* f : {&Sha1Library(), &PortableSha1()})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Text.substr(0, 20));
      EXPECT_EQ(DigestOf(*f, Bytes(c.Text), 0), c.Digest);
      EXPECT_EQ(DigestOf(*f, Bytes(c.Text), 7), c.Digest);
    }
}

TEST(Sha1Library, TheStandInAgreesAtEveryLengthAndSplit) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t n = 0; n <= 300; ++n) {
    SCOPED_TRACE(n);
    for (const std::size_t piece : {0u, 1u, 13u, 63u, 64u, 65u})
      ASSERT_EQ(DigestOf(PortableSha1(), bytes, piece), DigestOf(Sha1Library(), bytes, 0))
          << "pieces of " << piece;
    bytes.push_back(static_cast<std::uint8_t>(n * 37 + 11));
  }
  // A context is ready for the next message once its digest is taken.
  sha1_ctx ctx{};
  PortableSha1().Init(&ctx);
  PortableSha1().Update(&ctx, 3, bytes.data());
  std::array<std::uint8_t, 20> d{};
  PortableSha1().Digest(&ctx, d.size(), d.data());
  PortableSha1().Digest(&ctx, d.size(), d.data());
  EXPECT_EQ(Hex(d), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

}  // namespace
}  // namespace vornis
