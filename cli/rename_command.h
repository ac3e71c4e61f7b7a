#pragma once
// `vornis rename [--dat PATH]... [-n|--dry-run] [-r|--recursive] FILE...`

#include <string>
#include <vector>

#include "cli/command_args.h"
#include "db/database_set.h"

namespace vornis {

// Renames each file the databases know to the matched name and its own extension, in its own
// folder, printing "OLD -> NEW"; never over an existing file. With dryRun, prints the same and
// changes nothing. The exit status: 0 when every file was renamed (or already had its name)
// and every database could be read, else 1. With recursive, a FILE that is a folder stands for
// the images under it; files found there that are not images are passed over.
int RunRename(const std::vector<std::string>& files, bool dryRun, bool recursive,
              DatabaseSet& databases);

// The command table's run function for `rename`.
int RunRenameCommand(const CommandArgs& args);

}  // namespace vornis
