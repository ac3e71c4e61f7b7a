#pragma once
// The part commands, the command table's run functions:
//   vornis join PART... [-o OUT] [--force]: the parts (or the first, the others found by its
//     layout's naming rule) checked and joined into one image;
//   vornis split --to smc|swc|fig|gd3 [--part-size MBIT] [--force] FILE...: each image written
//     as that copier's parts, each header set;
//   vornis fix --checksum [-n] FILE...: the right checksum and complement written into the
//     header, the file otherwise unchanged.
// Every file is written through a temporary file and renamed into place; on any failure
// nothing is written.

#include "cli/command_args.h"

namespace vornis {

int RunJoinCommand(const CommandArgs& args);
int RunSplitCommand(const CommandArgs& args);
int RunFixCommand(const CommandArgs& args);

}  // namespace vornis
