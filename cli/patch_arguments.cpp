#include "cli/patch_arguments.h"

#include <optional>
#include <utility>

#include "cli/command_options.h"
#include "cli/command_signals.h"
#include "cli/database_options.h"
#include "cli/exit_status.h"
#include "cli/patch_command.h"

namespace vornis {

int RunPatchCommand(const CommandArgs& args) {
  PatchOptions options;
  if (args.Has(HeaderedOption) && args.Has(HeaderlessOption))
    return args.UsageError("--headered and --headerless together");
  if (args.Has(HeaderedOption)) options.Apply.Header = HeaderChoice::Headered;
  if (args.Has(HeaderlessOption)) options.Apply.Header = HeaderChoice::Headerless;
  options.Apply.Force = args.Has(PatchForceOption);
  options.Output = args.Value(OutputOption);
  if (args.Has(MakeBpsOption) && args.Has(MakeIpsOption))
    return args.UsageError("--make-bps and --make-ips together");
  if (args.Has(MakeBpsOption)) options.Make = MakePatchKind::Bps;
  if (args.Has(MakeIpsOption)) options.Make = MakePatchKind::Ips;
  std::optional<DatabaseOptions> databases = DatabaseOptionsOf(args);
  if (!databases) return ExitUsage;
  options.Files = args.Operands();
  if (options.Make != MakePatchKind::None) {
    if (options.Files.size() != 2) return args.UsageError("give ORIGINAL and MODIFIED");
    if (options.Output.empty()) return args.UsageError("-o PATCH is missing");
  } else if (options.Files.size() < 2) {
    return args.UsageError("give IMAGE and at least one PATCH");
  }
  InstallCommandSignalHandlers();
  DatabaseSet set(std::move(*databases));
  return RunPatch(options, set);
}

}  // namespace vornis
