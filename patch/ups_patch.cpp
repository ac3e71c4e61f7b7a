/*
 * Turns a source image into a target by XOR, or back again. Open checks size, signature and header
 * and leaves the cursor at the first hunk; ReadUps stops there, while ApplyUps goes on through the
 * hunks and builds the result in a buffer of its own.
 */
#include "patch/ups_patch.h"

#include <algorithm>

#include "patch/large_buffer.h"
#include "patch/patch_kind.h"
#include "patch/patch_numbers.h"

namespace vornis {
namespace {

constexpr std::size_t MagicSize = 4;
constexpr std::size_t FooterSize = 12;

PatchFault At(std::size_t at, const char* reason) {
  return PatchFault{reason, static_cast<std::int64_t>(at)};
}

std::optional<PatchFault> ReadHeader(std::span<const std::uint8_t> patch, UpsFacts& facts,
                                     PatchCursor& cursor) {
  std::uint64_t source = 0, target = 0;
  const auto cap = static_cast<std::uint64_t>(MaxPatchTarget);
  if (auto fault = cursor.Number(cap, "the source size", source)) return fault;
  if (auto fault = cursor.Number(cap, "the target size", target)) return fault;
  facts.SourceSize = static_cast<std::int64_t>(source);
  facts.TargetSize = static_cast<std::int64_t>(target);
  TakeStatedCrcs(patch, facts);
  return std::nullopt;
}

// The checks of the whole patch, then its header: cursor left at the first record.
std::optional<PatchFault> Open(std::span<const std::uint8_t> patch, UpsFacts& facts,
                               PatchCursor& cursor) {
  facts = {};
  if (static_cast<std::int64_t>(patch.size()) > MaxPatchSize)
    return At(0, "the patch is larger than any patch for a cartridge");
  if (PatchKindOf(patch) != PatchKind::Ups) return At(0, "not a UPS patch");
  // The smallest patch is 4 + 2 + 12 = 18 bytes, as each of the two sizes takes at least one; this
  // also keeps the subtraction below from wrapping.
  if (patch.size() < MagicSize + 2 + FooterSize)
    return At(patch.size(), "the patch ends before its checksums");
  cursor = PatchCursor(patch, MagicSize, patch.size() - FooterSize);
  return ReadHeader(patch, facts, cursor);
}

}  // namespace

std::optional<PatchFault> ReadUps(std::span<const std::uint8_t> patch, UpsFacts& facts) {
  // An empty cursor to start with; Open puts the real one in its place once the patch has passed
  // its first checks.
  PatchCursor cursor(patch, 0, 0);
  return Open(patch, facts, cursor);
}

std::optional<PatchFault> ApplyUps(std::span<const std::uint8_t> patch,
                                   std::span<const std::uint8_t> source,
                                   std::vector<std::uint8_t>& target, UpsFacts* counted,
                                   bool reverse) {
  UpsFacts facts;
  PatchCursor cursor(patch, 0, 0);
  if (auto fault = Open(patch, facts, cursor)) return fault;
  // The hunks cover the larger of the two files, so the same patch also leads back.
  const std::int64_t span =
      std::max({facts.SourceSize, facts.TargetSize, static_cast<std::int64_t>(source.size())});
  const std::int64_t outSize = reverse ? facts.SourceSize : facts.TargetSize;
  std::vector<std::uint8_t> out;
  ReserveLarge(out, static_cast<std::size_t>(outSize));
  out.resize(static_cast<std::size_t>(outSize), 0);
  // Bytes that no hunk changes must already be right, so the source is laid down first; where the
  // result is longer, the rest stays zero.
  std::copy_n(source.begin(),
              std::min<std::size_t>(source.size(), static_cast<std::size_t>(outSize)), out.begin());
  const auto sourceAt = [&](std::int64_t pos) -> std::uint8_t {
    return pos < static_cast<std::int64_t>(source.size()) ? source[static_cast<std::size_t>(pos)]
                                                          : 0;
  };
  std::int64_t pos = 0;
  while (!cursor.AtEnd()) {
    const std::size_t hunkAt = cursor.At();
    std::uint64_t skip = 0;
    if (auto fault =
            cursor.Number(static_cast<std::uint64_t>(MaxPatchTarget), "a hunk's skip", skip))
      return fault;
    // After a hunk whose closing zero stood at the very end, pos is span + 1, so even a skip of 0
    // is refused.
    if (static_cast<std::int64_t>(skip) > span - pos)
      return At(hunkAt, "a hunk skips past the end of the image");
    pos += static_cast<std::int64_t>(skip);
    ++facts.Hunks;
    // For 0x82 0x03 0x00 at pos 0, the skip moves to byte 2, a source byte 0x41 there becomes
    // 0x42, byte 3 is kept, and the next hunk counts from 4.
    for (std::uint8_t x = 0;;) {
      if (!cursor.Byte(x)) return At(hunkAt, "a hunk reaches past the end of the patch");
      if (x == 0) {
        ++pos;  // the zero byte ends the hunk and passes over one byte as it is
        break;
      }
      if (pos >= span) return At(hunkAt, "a hunk writes past the end of the image");
      // When the result is the shorter file, the hunks may still run over the longer one; those
      // bytes move pos but are not stored.
      if (pos < outSize)
        out[static_cast<std::size_t>(pos)] = static_cast<std::uint8_t>(sourceAt(pos) ^ x);
      ++pos;
    }
  }
  // Handed over only after the last hunk, so a fault leaves target and counted untouched.
  target = std::move(out);
  if (counted != nullptr) *counted = facts;
  return std::nullopt;
}

}  // namespace vornis
