/*
 * Turns the parsed --dat and --no-dat options into one database choice.
 */
#include "cli/database_options.h"

#include "cli/command_options.h"

namespace vornis {

std::optional<DatabaseOptions> DatabaseOptionsOf(const CommandArgs& args) {
  DatabaseOptions options;
  options.Paths = args.Values(DatOption);
  options.None = args.Has(NoDatOption);
  if (options.None && !options.Paths.empty()) {
    // The status UsageError returns is dropped here, so on nullopt the caller picks its own.
    args.UsageError("--dat and --no-dat together");
    return std::nullopt;
  }
  return options;
}

}  // namespace vornis
