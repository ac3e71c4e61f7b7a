#pragma once
// `vornis convert --to LAYOUT [--force] [--output-dir DIR] [--recursive] FILE...`

#include <string>
#include <vector>

#include "common/image_format.h"

namespace vornis {

struct ConvertOptions {
  ImageFormat To = FormatNotAnImage;
  // The copy's extension where it is not the layout's own (a headerless copy as "SFC").
  std::string Extension;
  bool Force = false;      // replace an existing file of the target's name
  std::string OutputDir;   // empty: next to each source
  bool Recursive = false;  // a FILE that is a folder: the images under it
};

// Converts every file in turn, telling "SOURCE -> TARGET" on standard output for each copy
// written; the exit status: 0 when each was written, else 1. Of the files found in a folder,
// those that are not images are passed over.
int RunConvert(const std::vector<std::string>& files, const ConvertOptions& options);

}  // namespace vornis
