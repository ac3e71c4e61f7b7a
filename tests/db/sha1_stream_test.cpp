// SHA-1 as the program takes it from nettle: the standard digests, however the bytes are split
// across additions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/image_hashes.h"

namespace vornis {
namespace {

// The digest of text added in pieces of `piece` bytes (all at once for 0).
std::string DigestOf(const std::string& text, std::size_t piece) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  Sha1Stream sha1;
  const std::size_t step = piece == 0 ? bytes.size() : piece;
  for (std::size_t at = 0; at < bytes.size(); at += step)
    sha1.Add(std::span(bytes).subspan(at, std::min(step, bytes.size() - at)));
  return Sha1Text(sha1.Digest());
}

TEST(Sha1Stream, GivesTheStandardDigestsHoweverTheBytesAreSplit) {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 20));
    for (const std::size_t piece : {0u, 1u, 63u, 65u}) EXPECT_EQ(DigestOf(c.Text, piece), c.Digest);
  }
}

}  // namespace
}  // namespace vornis
