#pragma once
// Patches kept zipped beside the images, as they are passed around with a readme: the P key
// offers each patch member of the folder's zips as ARCHIVE#MEMBER beside the folder's own
// patch files.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "patch/patch_folder.h"

namespace vornis {

// The patches found in the zips of dir, each as the entry the P list shows (its Name
// ARCHIVE#MEMBER) and, under that name, its bytes, already read. A zip is told by its first
// bytes, and only a member named as a patch is (.ips, .bps, .ups, either case) is read, whole,
// and taken when its bytes start with a patch's signature: the zipped images of a collection
// are listed from their zip's directory and never read.
struct ZippedPatches {
  std::vector<PatchFileEntry> Entries;
  std::map<std::string, std::vector<std::uint8_t>> Bytes;
};
ZippedPatches ZippedPatchesIn(const std::string& dir, const ImageCrcs* image);

}  // namespace vornis
