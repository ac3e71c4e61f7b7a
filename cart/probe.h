#pragma once
// The image probe: decides whether a directory entry is a cartridge image, in which copier
// layout, and reads its cartridge header into CartInfo.

#include <cstdint>
#include <string>

#include "common/file_entry.h"

namespace vornis {

// True: the entry was read as an image and every field of CartInfo is set. False: not an
// image; FormatName is "Not an image" and Format 0.
bool ProbeImage(FileEntry entry);

// The maker's name for a maker ID ("Unknown Maker" when none matches).
std::string FindMaker(std::uint16_t makerId);

}  // namespace vornis
