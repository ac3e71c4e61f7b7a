#pragma once
// What a folder holds for patching: the patch files in it, told by their signatures, and the
// images a BPS or UPS was made for, told by the source CRC-32 it states. For the screen's patch
// window and its P key.

#include <cstdint>
#include <string>
#include <vector>

#include "patch/image_layout.h"
#include "patch/patch_kind.h"
#include "patch/patch_summary.h"

namespace vornis {

// The CRC-32s an image may be a patch's source by: without its copier header, and with one
// (its own, or the converter's for a headerless image).
struct ImageCrcs {
  std::uint32_t Plain = 0;
  std::uint32_t Headered = 0;
};
ImageCrcs CrcsOf(const PlainImage& image);

struct PatchFileEntry {
  std::string Name;  // in the folder
  PatchKind Kind = PatchKind::Unknown;
  bool StatesSource = false;  // BPS, UPS
  std::uint32_t SourceCrc = 0;
  bool ForThisImage = false;  // its source CRC-32 is the image's
};

// Every regular file of dir whose first bytes are a patch's signature, those made for image
// (when given) first, then by name. Only a file's first and last bytes are read.
std::vector<PatchFileEntry> PatchFilesIn(const std::string& dir, const ImageCrcs* image);

// The images of dir the patch was made for: each regular file whose size fits the source size
// the patch states (with or without a copier header) and whose CRC-32 is the source's, by name;
// " (with a copier header)" follows a name matched that way. Nothing for an IPS.
std::vector<std::string> ImagesForPatch(const std::string& dir, const PatchSummary& patch);

}  // namespace vornis
