#pragma once
// `vornis convert --to LAYOUT [--force] [--output-dir DIR] [-r] FILE...`: the command table's
// run function, from the parsed line to the batch.

#include "cli/command_args.h"

namespace vornis {

int RunConvertCommand(const CommandArgs& args);

}  // namespace vornis
