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
  // The ranges' SHA-1s in the same pass. A reader that can read the file again leaves them out
  // and hashes afterwards only the ranges whose CRC-32s make a match possible (RangesToConfirm
  // in db/match.h), since a software list may ask for several layouts of the same image.
  bool RangeSha1 = true;
};

struct ImageHashes {
  Hashes Image;
  bool HasWhole = false;
  Hashes Whole;
  std::vector<ByteRange> Ranges;     // as planned
  std::vector<Hashes> RangeHashes;   // one for each range, in the same order
  std::vector<bool> RangeSha1Known;  // whether RangeHashes[i].Sha1 was taken

  // Sets the SHA-1 of one of the planned ranges, hashed afterwards by the reader.
  void SetRangeSha1(const ByteRange& range, const Sha1Digest& sha1);
};

// SHA-1 of bytes, for a reader hashing a range afterwards: Add in order, then Digest.
class Sha1Stream {
 public:
  Sha1Stream();
  ~Sha1Stream();
  Sha1Stream(const Sha1Stream&) = delete;
  Sha1Stream& operator=(const Sha1Stream&) = delete;
  void Add(std::span<const std::uint8_t> bytes);
  Sha1Digest Digest();

 private:
  struct State;
  std::unique_ptr<State> state_;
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
