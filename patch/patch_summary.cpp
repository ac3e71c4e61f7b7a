/*
 * Reads a patch through without an image and fills a PatchSummary. The signature picks the reader;
 * for BPS and UPS the reader's facts are copied first, and then a second pass over the records
 * counts them and checks that they fit the patch. A fault in that pass leaves the stated sizes and
 * CRC-32s in the summary, with the records counted so far.
 */
#include "patch/patch_summary.h"

#include "patch/bps_patch.h"
#include "patch/patch_numbers.h"
#include "patch/ups_patch.h"

namespace vornis {
namespace {

constexpr std::size_t FooterSize = 12;

// The BPS actions walked without a source: each one's length and bytes checked against the
// patch and the stated target size.
std::optional<PatchFault> CountBpsActions(std::span<const std::uint8_t> patch,
                                          std::int64_t targetSize, std::int64_t& count) {
  PatchCursor cursor(patch, 4, patch.size() - FooterSize);
  std::uint64_t skip = 0;
  for (const char* what : {"the source size", "the target size"})
    if (auto fault = cursor.Number(static_cast<std::uint64_t>(MaxPatchTarget), what, skip))
      return fault;
  if (auto fault = cursor.Number(cursor.Left(), "the metadata size", skip)) return fault;
  std::span<const std::uint8_t> bytes;
  cursor.Bytes(static_cast<std::size_t>(skip), bytes);
  std::int64_t written = 0;
  while (!cursor.AtEnd()) {
    const std::size_t at = cursor.At();
    std::uint64_t data = 0;
    if (auto fault =
            cursor.Number(static_cast<std::uint64_t>(MaxPatchTarget) << 2, "an action", data))
      return fault;
    // The low two bits choose the action and the rest is the length less one: 13 gives 13 & 3 = 1
    // and 13 >> 2 = 3, so four bytes taken from the patch itself.
    const auto length = static_cast<std::int64_t>(data >> 2) + 1;
    // written never passes targetSize, so the difference cannot go negative.
    if (length > targetSize - written)
      return PatchFault{"an action writes past the target's size", static_cast<std::int64_t>(at)};
    if ((data & 3) == 1 && !cursor.Bytes(static_cast<std::size_t>(length), bytes))
      return PatchFault{"an action's bytes reach past the end of the patch",
                        static_cast<std::int64_t>(at)};
    // Actions 2 and 3 are followed by a distance whose lowest bit is its sign, hence the doubled
    // limit; it is read only to bring the cursor to the next action.
    if ((data & 3) >= 2)
      if (auto fault = cursor.Number(static_cast<std::uint64_t>(MaxPatchTarget) << 1,
                                     "a copy's distance", skip))
        return fault;
    written += length;
    ++count;
  }
  if (written != targetSize)
    return PatchFault{"the actions end before the target is complete",
                      static_cast<std::int64_t>(cursor.At())};
  return std::nullopt;
}

std::optional<PatchFault> CountUpsHunks(std::span<const std::uint8_t> patch, std::int64_t& count) {
  PatchCursor cursor(patch, 4, patch.size() - FooterSize);
  std::uint64_t skip = 0;
  for (const char* what : {"the source size", "the target size"})
    if (auto fault = cursor.Number(static_cast<std::uint64_t>(MaxPatchTarget), what, skip))
      return fault;
  while (!cursor.AtEnd()) {
    const std::size_t at = cursor.At();
    if (auto fault =
            cursor.Number(static_cast<std::uint64_t>(MaxPatchTarget), "a hunk's skip", skip))
      return fault;
    // x starts at 1 only to enter the loop. The bytes 0x85 0x12 0x34 0x00 make one hunk: a skip of
    // 5, two XOR bytes and the closing zero.
    for (std::uint8_t x = 1; x != 0;)
      if (!cursor.Byte(x))
        return PatchFault{"a hunk reaches past the end of the patch",
                          static_cast<std::int64_t>(at)};
    ++count;
  }
  return std::nullopt;
}

// What a BPS and a UPS state alike.
template <typename Facts>
void TakeStated(const Facts& facts, PatchSummary& summary) {
  summary.StatesSource = true;
  summary.SourceSize = facts.SourceSize;
  summary.TargetSize = facts.TargetSize;
  summary.SourceCrc = facts.SourceCrc;
  summary.TargetCrc = facts.TargetCrc;
  summary.PatchCrc = facts.PatchCrc;
  summary.PatchCrcAgrees = facts.PatchCrcAgrees;
}

}  // namespace

std::optional<PatchFault> SummarizePatch(std::span<const std::uint8_t> patch,
                                         PatchSummary& summary) {
  // Cleared first because the counters add to Records rather than set it, and a reused summary
  // would carry the old count along.
  summary = {};
  summary.Kind = PatchKindOf(patch);
  switch (summary.Kind) {
    case PatchKind::Ips:
    case PatchKind::Ips32: {
      auto fault = ReadIps(patch, summary.Ips);
      summary.Records = summary.Ips.Records;
      return fault;
    }
    case PatchKind::Bps: {
      BpsFacts facts;
      if (auto fault = ReadBps(patch, facts)) return fault;
      TakeStated(facts, summary);
      return CountBpsActions(patch, facts.TargetSize, summary.Records);
    }
    case PatchKind::Ups: {
      UpsFacts facts;
      // Has to come before CountUpsHunks: it refuses a patch too short for its footer, where the
      // size less FooterSize would wrap.
      if (auto fault = ReadUps(patch, facts)) return fault;
      TakeStated(facts, summary);
      return CountUpsHunks(patch, summary.Records);
    }
    case PatchKind::Unknown:
      break;
  }
  return PatchFault{"not a patch: no IPS, IPS32, BPS or UPS signature", 0};
}

}  // namespace vornis
