#include "cli/convert_command.h"

#include <optional>
#include <string>
#include <string_view>

#include "cart/copier_layout.h"
#include "cli/command_options.h"
#include "cli/command_signals.h"
#include "cli/convert_files.h"
#include "cli/exit_status.h"

namespace vornis {
namespace {

// The layouts --to names, in either case: every target of the copier-layout table (the three
// of the conversion dialog, the other copiers' and "sfc", a headerless copy under the
// extension emulators and ROM lists use). The table has refused any other name.
struct NamedLayout {
  CopierTarget Target;
  ImageFormat To = FormatNotAnImage;
  std::string Extension;  // empty: the design layout's own
};
NamedLayout LayoutNamed(std::string_view name) {
  const std::optional<CopierTarget> target = CopierTargetNamed(name);
  if (!target) return {};
  NamedLayout named{*target, FormatNotAnImage, {}};
  named.To = LayoutRow(target->Layout).HeaderSize > 0       ? FormatSuperMagicom
             : std::string_view(target->Extension) == "MGD" ? FormatMultiGameDoctor
                                                            : FormatBinaryImage;
  if (std::string_view(FormatExtension(named.To)) != target->Extension)
    named.Extension = target->Extension;
  return named;
}

}  // namespace

int RunConvertCommand(const CommandArgs& args) {
  ConvertOptions options;
  const NamedLayout named = LayoutNamed(args.Value(ToOption));
  options.Target = named.Target;
  options.To = named.To;
  options.Extension = named.Extension;
  if (options.To == FormatNotAnImage) return args.UsageError("unknown layout");
  options.Force = args.Has(ForceOption);
  options.OutputDir = args.Value(OutputDirOption);
  options.Recursive = args.Has(RecursiveOption);
  if (args.Has(BatchQuietOption) && args.Has(BatchVerboseOption))
    return args.UsageError("--quiet and --verbose together");
  if (args.Has(BatchQuietOption)) options.Lines = Verbosity::Quiet;
  if (args.Has(BatchVerboseOption)) options.Lines = Verbosity::Verbose;
  InstallCommandSignalHandlers();
  return RunConvert(args.Operands(), options);
}

}  // namespace vornis
