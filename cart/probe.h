#pragma once
// The image probe: decides whether a directory entry is a cartridge image, in which copier
// layout, and reads its cartridge header into CartInfo.

#include "cart/maker_table.h"
#include "common/file_entry.h"

namespace vornis {

// True: the entry was read as an image and every field of CartInfo is set. False: not an
// image; FormatName is "Not an image", Format 0, and the other fields keep the last probe's
// values. An entry that is not a regular file, or a file too short to hold the cartridge
// header, is not an image. Any other file error ends the program through the file-error rule.
bool ProbeImage(FileEntry entry);
// The same probe for a caller that reports file errors itself and goes on: a file error makes it
// return false with the errno in fileError, which is 0 when the file is simply not an image.
bool ProbeImage(FileEntry entry, int& fileError);

}  // namespace vornis
