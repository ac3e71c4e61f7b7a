#pragma once
// The hashes an image is known by: CRC-32 and SHA-1 of the image without its copier header,
// of the whole file where it has one, and of byte ranges of the image that a database lists
// chip by chip. They are made as the bytes stream past, in one pass, through whatever buffer
// the reader uses: a file or an archive member alike.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vornis {

using Sha1Digest = std::array<std::uint8_t, 20>;

struct Hashes {
  std::int64_t Size = 0;
  std::uint32_t Crc32 = 0;
  Sha1Digest Sha1{};

  friend bool operator==(const Hashes&, const Hashes&) = default;
};

// A part of the image, counted from the end of the copier header.
struct ByteRange {
  std::int64_t Offset = 0;
  std::int64_t Size = 0;

  friend auto operator<=>(const ByteRange&, const ByteRange&) = default;
};

// What to hash besides the image: the databases decide it (HashPlanFor in db/match.h).
struct HashPlan {
  bool WholeFile = false;         // the copier header and the image together
  std::vector<ByteRange> Ranges;  // sorted, without repeats
};

struct ImageHashes {
  Hashes Image;
  bool HasWhole = false;
  Hashes Whole;
  std::vector<ByteRange> Ranges;    // as planned
  std::vector<Hashes> RangeHashes;  // one for each range, in the same order
};

// Hashes a stream: first the copier header's bytes (FeedHeader, any number of calls, none for
// a headerless image), then the image's (Feed). Finish gives the result once.
class ImageHasher {
 public:
  explicit ImageHasher(HashPlan plan = {});
  ~ImageHasher();
  ImageHasher(const ImageHasher&) = delete;
  ImageHasher& operator=(const ImageHasher&) = delete;

  void FeedHeader(std::span<const std::uint8_t> bytes);
  void Feed(std::span<const std::uint8_t> bytes);
  ImageHashes Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// 40 lower-case hex digits.
std::string Sha1Text(const Sha1Digest& digest);
// 8 lower-case hex digits.
std::string Crc32Text(std::uint32_t crc);

}  // namespace vornis
