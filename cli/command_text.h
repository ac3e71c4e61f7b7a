#pragma once
// The texts made from a command table (its first row the full-screen program): the usage, the
// whole help, the synopsis the manual must show, and the bash completion.

#include <string>
#include <vector>

#include "cli/command_types.h"

namespace vornis {

// "Usage: vornis ...", one line a row, then "vornis --help | --version".
std::string UsageText(CommandTable table);

// The usage, then the full-screen row's paragraph, each command's line with its own options
// under it, the options several share, and the closing paragraphs.
std::string HelpText(CommandTable table);

// One line a row as the manual's SYNOPSIS reads once set in plain text ("vornis info [--json]
// [-r] ... FILE..."), the options shown only there included, and the line of the options that
// answer alone.
std::vector<std::string> ManualSynopsis(CommandTable table);

// The bash completion script: commands, their options long and short, each option's values,
// and the operands.
std::string BashCompletion(CommandTable table);

}  // namespace vornis
