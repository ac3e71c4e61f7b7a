#pragma once
// `vornis patch`'s line: the command table's run function, from the parsed options to RunPatch.

#include "cli/command_args.h"

namespace vornis {

int RunPatchCommand(const CommandArgs& args);

}  // namespace vornis
