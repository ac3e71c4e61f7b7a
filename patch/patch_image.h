#pragma once
// Patches applied to a cartridge image the way its keepers need: to the plain image (no copier
// header, as its hashes and the databases see it), each patch at the offsets it was made for,
// and the result checked against what the patch promised.
//
// An IPS states nothing of the file it was made for, and most SNES IPS patches in circulation
// were made for images with a 512-byte copier header in front. Its records are therefore tried
// both ways, and the evidence decides, in this order: the user's --headered or --headerless;
// exactly one of the two results being an image the databases know; the size of the image
// the patch makes (it grows the image or cuts it to a whole number of 32 KiB banks only one
// way); exactly one of the two results having a sound cartridge header and checksum; a record
// written into the first 512 bytes, where a copier header would be (a patch made for a
// headered file seldom rewrites its copier header); and, where nothing tells, the file as it
// is. The choice and its reason are reported.
//
// A BPS or UPS states its source's CRC-32: the image is patched the way it matches, without
// its copier header or with one; matching neither way, it is refused unless forced.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "patch/cart_soundness.h"
#include "patch/image_layout.h"
#include "patch/patch_kind.h"

namespace vornis {

enum class HeaderChoice : std::uint8_t { Auto, Headered, Headerless };

struct PatchImageOptions {
  HeaderChoice Header = HeaderChoice::Auto;
  // Applies a BPS or UPS made for another image, or whose result or own bytes fail their
  // CRC-32, saying so, where it is refused otherwise.
  bool Force = false;
};

// The name the databases give a plain image, or nothing.
using KnownAs = std::function<std::optional<std::string>(std::span<const std::uint8_t> plain)>;

struct PatchInput {
  std::string Name;  // as the user gave it, for the reasons
  std::span<const std::uint8_t> Bytes;
};

// What happened with one patch.
struct PatchStep {
  PatchKind Kind = PatchKind::Unknown;
  bool Headered = false;  // applied as made for an image with a copier header in front
  std::string Why;        // why so, in words
  // BPS and UPS: the result's CRC-32 and whether it is the one the patch states.
  bool TargetCrcStated = false;
  bool TargetCrcAgrees = false;
  std::uint32_t TargetCrc = 0;
  std::vector<std::string> Forced;  // checks that failed and were passed over with Force
};

// The patched image: how each patch was applied, the result in the source's layout and its
// cartridge header judged.
struct PatchedImage {
  std::vector<PatchStep> Steps;
  PlainImage Image;
  CartSoundness Cart;
};
// Failed: nothing may be written, and Error says why, naming the patch.
using PatchImageResult = Result<PatchedImage>;

// Applies the patches in order, each to the result of the one before.
PatchImageResult PatchImage(PlainImage image, std::span<const PatchInput> patches,
                            const PatchImageOptions& options, const KnownAs& known = {});

}  // namespace vornis
