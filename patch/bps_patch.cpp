/*
 * Refuses a malformed BPS patch before using it, then replays its actions to build the target in
 * memory. Both public calls go through Open, which checks size, kind and shortest length, reads
 * the header and leaves the cursor on the first action. ReadBps stops there, while ApplyBps loops
 * until the cursor reaches the footer. Output grows in a local buffer and reaches the caller only
 * after the final size check.
 */
#include "patch/bps_patch.h"

#include <algorithm>
#include <cstring>

#include "patch/large_buffer.h"
#include "patch/patch_kind.h"
#include "patch/patch_numbers.h"

namespace vornis {
namespace {

constexpr std::size_t MagicSize = 4;
constexpr std::size_t FooterSize = 12;

// The position is an offset into the patch; for a faulty action it is where that action starts.
PatchFault At(std::size_t at, const char* reason) {
  return PatchFault{reason, static_cast<std::int64_t>(at)};
}

// The header's numbers; cursor left on the first action.
std::optional<PatchFault> ReadHeader(std::span<const std::uint8_t> patch, BpsFacts& facts,
                                     PatchCursor& cursor) {
  std::uint64_t source = 0, target = 0, metadata = 0;
  const auto cap = static_cast<std::uint64_t>(MaxPatchTarget);
  if (auto fault = cursor.Number(cap, "the source size", source)) return fault;
  if (auto fault = cursor.Number(cap, "the target size", target)) return fault;
  if (auto fault = cursor.Number(cursor.Left(), "the metadata size", metadata)) return fault;
  std::span<const std::uint8_t> skipped;
  cursor.Bytes(static_cast<std::size_t>(metadata), skipped);
  facts.SourceSize = static_cast<std::int64_t>(source);
  facts.TargetSize = static_cast<std::int64_t>(target);
  facts.MetadataSize = static_cast<std::int64_t>(metadata);
  TakeStatedCrcs(patch, facts);
  return std::nullopt;
}

// The checks of the whole patch, then its header: cursor left at the first record.
std::optional<PatchFault> Open(std::span<const std::uint8_t> patch, BpsFacts& facts,
                               PatchCursor& cursor) {
  // Cleared first, so a refused patch leaves no numbers from an earlier one.
  facts = {};
  if (static_cast<std::int64_t>(patch.size()) > MaxPatchSize)
    return At(0, "the patch is larger than any patch for a cartridge");
  if (PatchKindOf(patch) != PatchKind::Bps) return At(0, "not a BPS patch");
  // The shortest patch is 4 + 3 + 12 = 19 bytes: the magic, three numbers of at least one byte
  // each, and the footer. This must come before the subtraction below, which would wrap on a
  // shorter patch.
  if (patch.size() < MagicSize + 3 + FooterSize)
    return At(patch.size(), "the patch ends before its checksums");
  cursor = PatchCursor(patch, MagicSize, patch.size() - FooterSize);
  return ReadHeader(patch, facts, cursor);
}

}  // namespace

std::optional<PatchFault> ReadBps(std::span<const std::uint8_t> patch, BpsFacts& facts) {
  // An empty cursor as a placeholder: Open replaces it once the patch has passed its checks.
  PatchCursor cursor(patch, 0, 0);
  return Open(patch, facts, cursor);
}

std::optional<PatchFault> ApplyBps(std::span<const std::uint8_t> patch,
                                   std::span<const std::uint8_t> source,
                                   std::vector<std::uint8_t>& target, BpsFacts* counted) {
  BpsFacts facts;
  PatchCursor cursor(patch, 0, 0);
  if (auto fault = Open(patch, facts, cursor)) return fault;
  // Source reads are bounded by the bytes actually given, whatever source size the patch states.
  const auto sourceSize = static_cast<std::int64_t>(source.size());
  const std::int64_t targetSize = facts.TargetSize;
  std::vector<std::uint8_t> out;
  // Grown as the actions write, so a patch that states a large target and then breaks costs
  // no more than what it wrote.
  ReserveLarge(out,
               static_cast<std::size_t>(std::min<std::int64_t>(targetSize, std::int64_t{1} << 24)));
  // Both cursors live across actions: each copy moves from where the last copy of its own kind
  // ended. The two plain reads leave them alone.
  std::int64_t sourceRelative = 0, targetRelative = 0;
  while (!cursor.AtEnd()) {
    const std::size_t actionAt = cursor.At();
    std::uint64_t data = 0;
    if (auto fault =
            cursor.Number(static_cast<std::uint64_t>(MaxPatchTarget) << 2, "an action", data))
      return fault;
    // The low two bits choose the action and the rest is the length less one: 14 is 3 << 2 | 2, a
    // SourceCopy of 4 bytes. No action is empty.
    const auto length = static_cast<std::int64_t>(data >> 2) + 1;
    const auto written = static_cast<std::int64_t>(out.size());
    // Compared with the room left, before anything is appended; this keeps out from ever growing
    // past targetSize.
    if (length > targetSize - written)
      return At(actionAt, "an action writes past the target's size");
    ++facts.Actions;
    switch (data & 3) {
      case 0:  // SourceRead
        // The source is read at the target's current end: with 100 bytes written, a length of 10
        // needs a source of at least 110.
        if (written + length > sourceSize)
          return At(actionAt, "an action reads past the source's end");
        out.insert(out.end(), source.begin() + written, source.begin() + written + length);
        break;
      case 1: {  // TargetRead
        std::span<const std::uint8_t> bytes;
        if (!cursor.Bytes(static_cast<std::size_t>(length), bytes))
          return At(actionAt, "an action's bytes reach past the end of the patch");
        out.insert(out.end(), bytes.begin(), bytes.end());
        break;
      }
      case 2:
      case 3: {  // SourceCopy, TargetCopy
        std::uint64_t offset = 0;
        if (auto fault = cursor.Number(static_cast<std::uint64_t>(MaxPatchTarget) << 1,
                                       "a copy's distance", offset))
          return fault;
        const auto distance = static_cast<std::int64_t>(offset >> 1);
        // An offset of 7 is distance 3 with the sign bit set, so the cursor goes back 3; 6 moves
        // it forward 3.
        const std::int64_t step = offset & 1 ? -distance : distance;
        if ((data & 3) == 2) {
          sourceRelative += step;
          // For a length beyond the whole source the right side is negative, so every cursor
          // position is refused.
          if (sourceRelative < 0 || sourceRelative > sourceSize - length)
            return At(actionAt, "a copy reads outside the source");
          out.insert(out.end(), source.begin() + sourceRelative,
                     source.begin() + sourceRelative + length);
          sourceRelative += length;
        } else {
          targetRelative += step;
          // It may read what it writes itself (a run), one byte after another, but only what
          // is written by then.
          if (targetRelative < 0 || targetRelative >= written)
            return At(actionAt, "a copy reads outside the target written so far");
          const auto from = static_cast<std::size_t>(targetRelative);
          const auto to = static_cast<std::size_t>(written);
          // Growing may move the storage, so the copy works from indexes and takes its pointers
          // only afterwards.
          out.resize(to + static_cast<std::size_t>(length));
          // The gap decides: memcpy needs ranges that do not overlap. With 10 bytes written, from
          // 8 and length 5, the gap is 2, and the loop repeats bytes 8 and 9 as 8, 9, 8, 9, 8.
          if (to - from >= static_cast<std::size_t>(length))
            std::memcpy(out.data() + to, out.data() + from, static_cast<std::size_t>(length));
          else
            for (std::size_t i = 0; i < static_cast<std::size_t>(length); ++i)
              out[to + i] = out[from + i];
          targetRelative += length;
        }
        break;
      }
    }
  }
  // No action can overshoot, so a difference here means the target is short.
  if (static_cast<std::int64_t>(out.size()) != targetSize)
    return At(cursor.At(), "the actions end before the target is complete");
  target = std::move(out);
  if (counted != nullptr) *counted = facts;
  return std::nullopt;
}

}  // namespace vornis
