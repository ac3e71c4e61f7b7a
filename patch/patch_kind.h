#pragma once
// The patch formats read here, told by their first bytes, and the limits every reader holds a
// patch to before it uses a length, an offset or a count.

#include <cstdint>
#include <span>

namespace vornis {

enum class PatchKind : std::uint8_t { Unknown, Ips, Ips32, Bps, Ups };

// "IPS", "IPS32", "BPS", "UPS"; "not a patch" for Unknown.
const char* PatchKindName(PatchKind kind);

// By the magic at the start: "PATCH", "IPS32", "BPS1", "UPS1".
PatchKind PatchKindOf(std::span<const std::uint8_t> bytes);

// No image a patch makes may be larger than an archive member may be.
constexpr std::int64_t MaxPatchTarget = std::int64_t{64} << 20;
// A patch can hold every byte of such an image and its records' framing; anything larger is
// no patch for a cartridge.
constexpr std::int64_t MaxPatchSize = MaxPatchTarget + (std::int64_t{16} << 20);

}  // namespace vornis
