#pragma once
// --dat and --no-dat, as every command that matches images takes them.

#include <optional>

#include "cli/command_args.h"
#include "db/database_set.h"

namespace vornis {

// The databases the line asks for; nullopt, after the usage error, when --dat and --no-dat are
// given together.
std::optional<DatabaseOptions> DatabaseOptionsOf(const CommandArgs& args);

}  // namespace vornis
