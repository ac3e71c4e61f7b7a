#pragma once
// `vornis zip [--rename] [--force] [--output-dir DIR] FILE...`: each image into a zip of its
// own, NAME.zip, written the same way every time (archive/game_zip.h).

#include <string>
#include <vector>

#include "cli/command_args.h"
#include "db/database_set.h"

namespace vornis {

struct ZipOptions {
  bool Rename = false;    // name the zip and its member after the image's database match
  bool Force = false;     // replace an existing zip of that name
  std::string OutputDir;  // empty: next to each image
  std::vector<std::string> Files;
};

// Writes one zip for each image, telling "IMAGE -> ZIP" on standard output; a file that is no
// image, has no match (with --rename) or cannot be written is told on standard error and the
// rest go on. Each zip is written as a temporary file, read back and checked against the
// image, and only then named, never over an existing file without Force. The exit status: 1
// when a file failed, else 0.
int RunZip(const ZipOptions& options, DatabaseSet& databases);

// The command table's run function for `zip`.
int RunZipCommand(const CommandArgs& args);

}  // namespace vornis
