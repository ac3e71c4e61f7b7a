// Fuzzes the patch readers over any patch and any source, and the patch makers over any pair.
//
// Input: one control byte, then the rest.
//   bits 0..1  0: the rest is a patch, applied by every reader to a small source (the control
//              byte's high bits pick its size and fill); 1: the rest is split in two at its
//              middle, a source and a target, and each made patch must give the target back
//              exactly; 2: the rest is a patch with a signature put in front (IPS, IPS32, BPS,
//              UPS by bits 2..3), so that the readers' records are reached at once
// Every reader must end in a result or a fault within the target cap, never past the patch.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "patch/bps_patch.h"
#include "patch/ips_patch.h"
#include "patch/make_patch.h"
#include "patch/patch_kind.h"
#include "patch/patch_summary.h"
#include "patch/ups_patch.h"

namespace {

using vornis::PatchKind;

void Check(bool ok) {
  if (!ok) std::abort();
}

void ApplyEvery(std::span<const std::uint8_t> patch, std::span<const std::uint8_t> source) {
  vornis::PatchSummary summary;
  const bool summarized = !vornis::SummarizePatch(patch, summary);
  std::vector<std::uint8_t> target(source.begin(), source.end());
  const auto ips = vornis::ApplyIps(patch, target, 0);
  Check(static_cast<std::int64_t>(target.size()) <= vornis::MaxPatchTarget);
  // A patch the reader takes whole is taken whole by the summary, and the other way.
  if (summary.Kind == PatchKind::Ips || summary.Kind == PatchKind::Ips32) Check(!ips == summarized);
  target.assign(source.begin(), source.end());
  vornis::ApplyIps(patch, target, 512);
  vornis::BpsFacts bps;
  if (!vornis::ApplyBps(patch, source, target, &bps)) {
    Check(static_cast<std::int64_t>(target.size()) == bps.TargetSize);
    Check(summarized && summary.Records == bps.Actions);
  }
  vornis::UpsFacts ups;
  if (!vornis::ApplyUps(patch, source, target, &ups)) {
    Check(static_cast<std::int64_t>(target.size()) == ups.TargetSize);
    Check(summarized && summary.Records == ups.Hunks);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  switch (control & 3) {
    case 0:
    case 3: {
      std::vector<std::uint8_t> source(static_cast<std::size_t>(control >> 2) * 16,
                                       static_cast<std::uint8_t>(control));
      ApplyEvery(rest, source);
      break;
    }
    case 1: {
      const std::span<const std::uint8_t> source = rest.first(rest.size() / 2);
      const std::span<const std::uint8_t> target = rest.subspan(rest.size() / 2);
      std::vector<std::uint8_t> out;
      const std::vector<std::uint8_t> bps = vornis::MakeBps(source, target);
      Check(!vornis::ApplyBps(bps, source, out));
      Check(out.size() == target.size() && std::equal(out.begin(), out.end(), target.begin()));
      std::vector<std::uint8_t> ips;
      Check(!vornis::MakeIps(source, target, ips));
      out.assign(source.begin(), source.end());
      Check(!vornis::ApplyIps(ips, out));
      Check(out.size() == target.size() && std::equal(out.begin(), out.end(), target.begin()));
      break;
    }
    case 2: {
      static const char* const Magic[] = {"PATCH", "IPS32", "BPS1", "UPS1"};
      const char* magic = Magic[(control >> 2) & 3];
      std::vector<std::uint8_t> patch(magic, magic + std::strlen(magic));
      patch.insert(patch.end(), rest.begin(), rest.end());
      std::vector<std::uint8_t> source(static_cast<std::size_t>(control >> 4) * 64, 0x5A);
      ApplyEvery(patch, source);
      break;
    }
  }
  return 0;
}
