#pragma once
// `vornis convert --to LAYOUT [--force] [--output-dir DIR] [--recursive] FILE...`

#include <string>
#include <vector>

#include "cart/copier_layout.h"
#include "cli/batch_summary.h"
#include "common/image_format.h"

namespace vornis {

struct ConvertOptions {
  // The layout asked for (cart/copier_layout.h), and the nearest of the design's three with
  // the extension where it is not that one's own (a headerless copy as "SFC").
  CopierTarget Target;
  ImageFormat To = FormatNotAnImage;
  std::string Extension;
  bool Force = false;      // replace an existing file of the target's name
  std::string OutputDir;   // empty: next to each source
  bool Recursive = false;  // a FILE that is a folder: the images under it
  Verbosity Lines = Verbosity::Normal;
};

// Converts every file in turn, telling "SOURCE -> TARGET" on standard output for each copy
// written (none with Quiet), and, of more than one file, the batch's sum on standard error at
// the end. An image already in the layout asked for is passed over ("NAME: already MGD" with
// Verbose); of the files found in a folder, those that are not images are passed over in
// silence. The exit status: 1 when a file failed, else 0.
int RunConvert(const std::vector<std::string>& files, const ConvertOptions& options);

}  // namespace vornis
