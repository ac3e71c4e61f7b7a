#pragma once
// `vornis info [--json] [--recursive] [--dat PATH]... [--no-dat] FILE...`

#include <string>
#include <vector>

#include "cli/command_args.h"
#include "db/database_set.h"

namespace vornis {

struct InfoOptions {
  bool Json = false;       // one JSON array instead of text
  bool Recursive = false;  // a FILE that is a folder: the images under it
};

// Reports on every file in turn, matched against the databases; the exit status: 0 when each
// was an image and every database could be read, else 1. Of the files found in a folder, only
// the images are reported; what cannot be read is named.
int RunInfo(const std::vector<std::string>& files, const InfoOptions& options,
            DatabaseSet& databases);

// The command table's run function for `info`.
int RunInfoCommand(const CommandArgs& args);

}  // namespace vornis
