#pragma once
// BPS patches, from the public description of the format (byuu's BPS file format document,
// public domain): "BPS1", the source size, the target size and the metadata
// size as variable-length numbers, the metadata, then actions, each a number
// ((length - 1) << 2 | action): 0 SourceRead (the source's bytes at the target's position),
// 1 TargetRead (length bytes from the patch), 2 SourceCopy and 3 TargetCopy (a number, bit 0
// the sign and the rest the distance, moving a cursor in the source, or in the target already
// written, from which length bytes are copied); then the CRC-32s of the source, the target and
// the patch before its last four bytes, little-endian.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "patch/patch_fault.h"

namespace vornis {

struct BpsFacts {
  std::int64_t SourceSize = 0;
  std::int64_t TargetSize = 0;
  std::int64_t MetadataSize = 0;
  std::int64_t Actions = 0;  // counted by ApplyBps
  std::uint32_t SourceCrc = 0;
  std::uint32_t TargetCrc = 0;
  std::uint32_t PatchCrc = 0;   // as stated
  bool PatchCrcAgrees = false;  // the patch's own bytes hash to it
};

// The header and the footer: sizes, CRC-32s, whether the patch's CRC-32 agrees. The actions
// are read by ApplyBps.
std::optional<PatchFault> ReadBps(std::span<const std::uint8_t> patch, BpsFacts& facts);

// Makes the target from source. Every action is checked against the patch's end, the source,
// the target's stated size and MaxPatchTarget before it is used; a patch whose actions leave
// the target short is refused. The CRC-32s are not compared here: the caller says what a
// mismatch means.
std::optional<PatchFault> ApplyBps(std::span<const std::uint8_t> patch,
                                   std::span<const std::uint8_t> source,
                                   std::vector<std::uint8_t>& target, BpsFacts* counted = nullptr);

}  // namespace vornis
