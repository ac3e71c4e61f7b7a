#pragma once
// IPS and IPS32 patches, read record by record.
//
// IPS, from the public descriptions of the format (Jay's "IPS File Format", revision 1, and
// the RLE notes that followed it): "PATCH", then records of a 3-byte big-endian offset and a
// 2-byte big-endian length followed by that many bytes; a length of 0 is a run instead, a
// 2-byte big-endian count and the one byte to repeat; the offset "EOF" (0x454F46) ends the
// records, and 3 more bytes after it, where present, are the length to cut the target to.
// IPS32 is the same with "IPS32", 4-byte offsets and "EEOF" (and a 4-byte length to cut to).
//
// An IPS says nothing of the file it was made for: no size, no checksum.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "patch/patch_fault.h"

namespace vornis {

struct IpsRecord {
  std::int64_t Offset = 0;  // where in the target the bytes go
  std::int64_t Length = 0;  // how many
  // A run: Length copies of RunByte. Else the bytes themselves, in the patch.
  bool Run = false;
  std::uint8_t RunByte = 0;
  std::span<const std::uint8_t> Data;
  std::int64_t PatchAt = 0;  // where the record starts in the patch
};

struct IpsFacts {
  bool Wide = false;                  // IPS32
  std::int64_t Records = 0;           // how many records
  std::int64_t LowestAt = -1;         // the lowest offset a record writes at, -1 for none
  std::int64_t HighestEnd = 0;        // one past the highest byte a record writes
  std::optional<std::int64_t> CutTo;  // the length to cut the target to
};

// Reads every record of the patch in order, each checked against the patch's end and the
// target cap before it is handed to each (which may be empty). The facts, or where it broke.
std::optional<PatchFault> ReadIps(std::span<const std::uint8_t> patch, IpsFacts& facts,
                                  const std::function<void(const IpsRecord&)>& each = {});

// Applies the patch to target in place, shifted: a record's offset less shift is where it
// writes (a patch made for an image behind a copier header, applied to the image alone, has
// shift 512). Bytes a record would write before the start are dropped. The target grows to
// what the records reach (zero-filled where they leave a gap), never past MaxPatchTarget, and
// is cut where the patch says.
std::optional<PatchFault> ApplyIps(std::span<const std::uint8_t> patch,
                                   std::vector<std::uint8_t>& target, std::int64_t shift = 0);

}  // namespace vornis
