#pragma once
// Writes a copy of a cartridge image in another copier layout.

#include <string>

#include "common/image_format.h"

namespace vornis {

// sourceName: a bare name in the current directory. fromFormat: 1 or 2, as the probe found it
// (which must have run on this file just before). toFormat: 1..3, never fromFormat.
void ConvertImage(const std::string& sourceName, ImageFormat fromFormat, ImageFormat toFormat);

}  // namespace vornis
