#pragma once
// `vornis convert --to LAYOUT [--force] [--output-dir DIR] FILE...`

#include <string>
#include <vector>

#include "common/image_format.h"

namespace vornis {

struct ConvertOptions {
  ImageFormat To = FormatNotAnImage;
  bool Force = false;     // replace an existing file of the target's name
  std::string OutputDir;  // empty: next to each source
};

// Converts every file in turn; the exit status: 0 when each was written, else 1.
int RunConvert(const std::vector<std::string>& files, const ConvertOptions& options);

}  // namespace vornis
