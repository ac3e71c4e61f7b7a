#pragma once
// `vornis patch`: applies patches to an image and writes the result beside it, or makes a
// patch of two images.

#include <string>
#include <vector>

#include "db/database_set.h"
#include "patch/patch_image.h"

namespace vornis {

enum class MakePatchKind { None, Bps, Ips };

struct PatchOptions {
  PatchImageOptions Apply;  // --headered, --headerless, --force
  std::string Output;       // -o; empty: IMAGE's base + " (patched)" + its extension
  MakePatchKind Make = MakePatchKind::None;  // --make-bps, --make-ips
  // Applying: the image, then the patches in order. Making: ORIGINAL, MODIFIED.
  std::vector<std::string> Files;
};

// The exit status: 0 written, 1 refused or failed (said on standard error).
int RunPatch(const PatchOptions& options, DatabaseSet& databases);

}  // namespace vornis
