#include "cli/convert_command.h"

#include <string>
#include <string_view>

#include "cli/command_options.h"
#include "cli/command_signals.h"
#include "cli/convert_files.h"
#include "cli/exit_status.h"

namespace vornis {
namespace {

// The layouts --to names, in either case: the three of the conversion dialog, and "sfc", a
// headerless copy under the extension emulators and ROM lists use. The table has refused any
// other name.
struct NamedLayout {
  ImageFormat To = FormatNotAnImage;
  std::string Extension;  // empty: the layout's own
};
NamedLayout LayoutNamed(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "sfc") return {FormatBinaryImage, "SFC"};
  for (const ImageFormat f : {FormatSuperMagicom, FormatMultiGameDoctor, FormatBinaryImage}) {
    std::string ext = FormatExtension(f);
    for (char& c : ext) c = static_cast<char>(c - 'A' + 'a');
    if (lower == ext) return {f, {}};
  }
  return {};
}

}  // namespace

int RunConvertCommand(const CommandArgs& args) {
  ConvertOptions options;
  const NamedLayout named = LayoutNamed(args.Value(ToOption));
  options.To = named.To;
  options.Extension = named.Extension;
  if (options.To == FormatNotAnImage) return args.UsageError("unknown layout");
  options.Force = args.Has(ForceOption);
  options.OutputDir = args.Value(OutputDirOption);
  options.Recursive = args.Has(RecursiveOption);
  InstallCommandSignalHandlers();
  return RunConvert(args.Operands(), options);
}

}  // namespace vornis
