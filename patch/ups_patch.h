#pragma once
// UPS patches, from the public description of the format (the "UPS (binary patch format)"
// page of the Just Solve the File Format Problem wiki, after byuu's own description): "UPS1",
// the source and target sizes as variable-length numbers (those of BPS), then hunks of a
// number of bytes to skip (kept as the source has them) and bytes to XOR with the source up to
// and with a zero byte; the source reads as zeros past its end. Then the CRC-32s of the
// source, the target and the patch before its last four bytes, little-endian.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "patch/patch_fault.h"

namespace vornis {

struct UpsFacts {
  std::int64_t SourceSize = 0;
  std::int64_t TargetSize = 0;
  std::int64_t Hunks = 0;  // counted by ApplyUps
  std::uint32_t SourceCrc = 0;
  std::uint32_t TargetCrc = 0;
  std::uint32_t PatchCrc = 0;
  bool PatchCrcAgrees = false;
};

std::optional<PatchFault> ReadUps(std::span<const std::uint8_t> patch, UpsFacts& facts);

// Makes the target from source: every skip and every XOR byte checked against the patch's
// end, the larger of the two sizes and MaxPatchTarget before it is used. CRC-32s are the
// caller's to compare. With reverse, source is the patch's target and the result its source:
// the XOR runs the same either way, so a UPS also undoes itself.
std::optional<PatchFault> ApplyUps(std::span<const std::uint8_t> patch,
                                   std::span<const std::uint8_t> source,
                                   std::vector<std::uint8_t>& target, UpsFacts* counted = nullptr,
                                   bool reverse = false);

}  // namespace vornis
