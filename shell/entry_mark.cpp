#include "shell/entry_mark.h"

#include "cart/probe.h"
#include "db/match.h"
#include "db/range_confirm.h"
#include "shell/image_digest.h"

namespace vornis {

namespace {

// The largest cartridge image is 12 MiB: a larger file would hold a key for longer than one
// step of the background work may.
constexpr std::int64_t LargestLookedUp = std::int64_t{16} << 20;

}  // namespace

MatchMark EntryMark(const FileEntry& entry, DatabaseSet& databases) {
  const ProbeResult probe = ProbeImage(entry);
  if (!probe.IsImage()) return MatchMark::None;
  const CartInfoRecord& image = probe.Info;
  if (image.Identity.Size > LargestLookedUp) return MatchMark::None;
  const std::vector<Database>& numbers = databases.Numbers();
  if (numbers.empty()) return MatchMark::None;
  HashPlan plan = HashPlanFor(numbers, image.Identity.Size - image.HeaderSize, image.HeaderSize);
  plan.RangeSha1 = false;  // the few ranges a match needs are read again afterwards
  ImageReadResult read = ReadImageDigest(entry.Name, image, plan, {});
  if (read.What != ReadOutcome::Read ||
      !ConfirmRanges(entry.Name, image.Identity, image.HeaderSize, numbers, read.Made.Hashes))
    return MatchMark::None;
  const std::optional<DatabaseMatch> m = databases.Match(read.Made.Hashes);
  if (!m) return MatchMark::Unknown;
  return m->BadDump ? MatchMark::BadDump : m->Verified ? MatchMark::Verified : MatchMark::Crc32;
}

}  // namespace vornis
