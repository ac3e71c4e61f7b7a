#pragma once
// The conversion the dialog confirmed, with its progress bar, and what follows it: a refusal
// box, or the program's end on a file error.

#include <string>

#include "common/image_format.h"

namespace vornis {

// sourceName: the entry the probe has just read (CartInfo holds what it found). from: the layout
// the probe found; to: another one.
void RunConversion(const std::string& sourceName, ImageFormat from, ImageFormat to);

}  // namespace vornis
