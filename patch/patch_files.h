#pragma once
// Reading an image or a patch whole, and writing a patched image or a made patch, safely: the
// inputs are held in memory (they are at most MaxPatchTarget or MaxPatchSize bytes, and patches
// need the whole source at hand), the outputs go through a temporary file renamed into place.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/file_identity.h"

namespace vornis {

struct ReadWhole {
  std::vector<std::uint8_t> Bytes;
  FileIdentity Identity;  // the file read
  std::string Error;      // empty when read; else why not, in words
};

// The name a patched copy of image gets: its base (up to the last dot of its last component)
// with " (patched)" and the extension, in the image's folder.
std::string PatchedName(const std::string& image);

// Reads the regular file at path whole, refusing anything else (a FIFO, a device, a folder) and
// a file over limit bytes without reading it.
ReadWhole ReadWholeFile(const std::string& path, std::int64_t limit);

// Writes bytes as the file at path through a temporary file in its folder: a file of that name
// is replaced only when replace is set, and then only by the whole new file. mode: the new
// file's permission bits (the umask narrows them). 0 or the errno (EEXIST: the name is taken
// and replace is not set).
int WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, bool replace,
                   mode_t mode = 0666);
// The same for a file of two pieces, one after the other (a copier header and an image).
int WriteWholeFile(const std::string& path, std::span<const std::uint8_t> first,
                   std::span<const std::uint8_t> second, bool replace, mode_t mode = 0666);

}  // namespace vornis
