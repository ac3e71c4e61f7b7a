#pragma once
// What a patch file says of itself, for the command line and the patch window: its kind, its
// records, the sizes and CRC-32s it states, read without any image.

#include <cstdint>
#include <optional>
#include <span>

#include "patch/ips_patch.h"
#include "patch/patch_fault.h"
#include "patch/patch_kind.h"

namespace vornis {

struct PatchSummary {
  PatchKind Kind = PatchKind::Unknown;
  std::int64_t Records = 0;  // IPS records, BPS actions, UPS hunks
  // BPS and UPS: the sizes and CRC-32s of the source and target they were made from.
  bool StatesSource = false;
  std::int64_t SourceSize = 0;
  std::int64_t TargetSize = 0;
  std::uint32_t SourceCrc = 0;
  std::uint32_t TargetCrc = 0;
  std::uint32_t PatchCrc = 0;
  bool PatchCrcAgrees = false;
  IpsFacts Ips;  // IPS and IPS32
};

// Reads the whole patch, every record checked as when it is applied (where that needs no
// image); the summary, or where it broke.
std::optional<PatchFault> SummarizePatch(std::span<const std::uint8_t> patch,
                                         PatchSummary& summary);

}  // namespace vornis
