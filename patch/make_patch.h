#pragma once
// Making patches: a BPS from a source and a target (any sizes up to MaxPatchTarget), and an
// IPS (targets up to 16 MiB, what its 3-byte offsets reach). Applying the made patch to source
// gives target exactly.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "patch/patch_fault.h"

namespace vornis {

// The source's bytes found again in the target are copied from wherever they are, runs and
// repeats of the target from the target, and the rest is stored.
std::vector<std::uint8_t> MakeBps(std::span<const std::uint8_t> source,
                                  std::span<const std::uint8_t> target);

// The IPS offsets end below this.
constexpr std::int64_t IpsAddressLimit = std::int64_t{1} << 24;

// Records of the changed bytes (short unchanged gaps kept inside a record, long runs of one
// byte as run records, no record at the offset that spells "EOF"), and the length to cut to
// when the target is shorter. A target IPS cannot address is refused.
std::optional<PatchFault> MakeIps(std::span<const std::uint8_t> source,
                                  std::span<const std::uint8_t> target,
                                  std::vector<std::uint8_t>& patch);

}  // namespace vornis
