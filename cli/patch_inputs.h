#pragma once
// The files `vornis patch` reads, each whole: a file, or ARCHIVE#MEMBER, or an archive that
// holds exactly one file of the kind wanted (an image, a patch), as patches are often kept
// zipped with a readme.

#include <cstdint>
#include <string>
#include <vector>

#include "common/file_identity.h"

namespace vornis {

enum class PatchInputRole { Image, Patch };

struct PatchInputFile {
  std::string Given;  // as the user named it
  std::string Shown;  // what it is told by: Given, or ARCHIVE#MEMBER for a member taken
  std::vector<std::uint8_t> Bytes;
  FileIdentity Identity;  // the file read (the archive's, for a member)
  // Where a copy of it goes by default: the file's own path, or for a member the member's base
  // name in the archive's folder.
  std::string PlacedAs;
  std::string Error;  // empty when read; else why not, in words
};

PatchInputFile ReadPatchInput(const std::string& given, PatchInputRole role);

}  // namespace vornis
