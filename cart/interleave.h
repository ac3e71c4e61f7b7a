#pragma once
// Interleave: how Game Doctor and Super UFO copiers store a HiROM image. The image is cut in
// 32 KiB blocks; with n = its length / 64 KiB, plain block 2i is the file's block n + i and
// plain block 2i + 1 the file's block i (the banks' upper halves first, then their lower
// halves). An image over 4 MiB (ExHiROM) is two images to this rule, its first 4 MiB and the
// rest, each interleaved apart. Positions here count from the end of the copier header.
//
// The probe tells an interleaved image by its header (see InterleavedHeaderPlace); a checksum
// cannot tell it, since a sum does not see the order of the bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vornis {

constexpr std::int64_t InterleaveBlockSize = 32768;
// Where an ExHiROM image's two interleaved parts meet.
constexpr std::int64_t InterleaveSplitAt = std::int64_t{4} << 20;

// Whether an image of this length can be stored interleaved: whole 64 KiB units (in each part).
bool CanInterleave(std::int64_t length);

// The file position (past the copier header) of the plain image's byte at plainPos, in an
// interleaved file of an image of length bytes; and the other way round.
std::int64_t InterleavedPosOfPlain(std::int64_t plainPos, std::int64_t length);
std::int64_t PlainPosOfInterleaved(std::int64_t filePos, std::int64_t length);

// Turns the data of a file, fed in the file's order, into the plain image in its own order:
// the bytes of an interleaved image come out as the plain image's, any other pass through. It
// holds at most half of one part (2 MiB) and never the whole image.
class PlainOrder {
 public:
  using Sink = std::function<void(std::span<const std::uint8_t>)>;
  // length: the image's data after the copier header; interleaved: as the probe found it.
  PlainOrder(std::int64_t length, bool interleaved);
  // The next bytes of the file's data (past its copier header), in order; what of the plain
  // image they complete goes to sink, in order. Bytes past length pass through.
  void Feed(std::span<const std::uint8_t> bytes, const Sink& sink);
  // How much has been fed.
  std::int64_t Fed() const { return fed_; }

 private:
  std::int64_t length_;
  bool on_;
  std::int64_t fed_ = 0;
  std::vector<std::uint8_t> held_;  // the current part's first half
};

}  // namespace vornis
