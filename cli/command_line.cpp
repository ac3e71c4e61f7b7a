#include "cli/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_signals.h"
#include "cli/convert_files.h"
#include "cli/info_command.h"
#include "cli/messages.h"
#include "cli/patch_command.h"
#include "cli/printable.h"
#include "cli/rename_command.h"

namespace vornis {
namespace {

CommandLineOutcome End(int code) {
  return CommandLineOutcome{false, code, {}};
}

// The long options every command that matches images takes; getopt_long returns these codes.
constexpr int DatOption = 0x100, NoDatOption = 0x101;

// Takes --dat or --no-dat into options; false for any other option.
bool TakeDatOption(int c, DatabaseOptions& options) {
  if (c == DatOption) options.Paths.emplace_back(optarg);
  if (c == NoDatOption) options.None = true;
  return c == DatOption || c == NoDatOption;
}

// --dat and --no-dat together ask for two things at once; an empty --dat names nothing.
const char* DatOptionsFault(const DatabaseOptions& options) {
  if (options.None && !options.Paths.empty()) return "--dat and --no-dat together";
  for (const std::string& path : options.Paths)
    if (path.empty()) return "--dat is empty";
  return nullptr;
}

CommandLineOutcome UsageError(std::string_view message) {
  PrintUsageError(message);
  return End(ExitUsage);
}

// getopt_long's own messages would print the argument as it is: ours go through PrintableName.
// Called on '?' or ':' with optind past the offending word; options is the table parsed.
CommandLineOutcome OptionError(int result, char** argv, const option* options) {
  // A long option is the word itself (without any "=value"); a short one may sit in a
  // cluster, so it is named by its letter.
  const std::string_view word = argv[optind - 1];
  std::string option;
  if (word.starts_with("--") || optopt == 0)
    option = word.substr(0, word.find('='));
  else
    option = std::string("-") + static_cast<char>(optopt);
  // A known long option that takes no value, given one ("--json=1"): getopt_long names it by
  // its code, and the word may be an abbreviation, so it is named in full.
  if (result == '?' && optopt != 0 && word.starts_with("--") &&
      word.find('=') != std::string_view::npos) {
    for (const struct option* o = options; o->name != nullptr; ++o)
      if (o->has_arg == no_argument && o->val == optopt)
        return UsageError(std::string("option '--") + o->name + "' takes no value");
  }
  const std::string what = result == ':' ? "option needs a value: " : "unknown option: ";
  return UsageError(what + PrintableName(option));
}

std::vector<std::string> Operands(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = optind; i < argc; ++i) files.emplace_back(argv[i]);
  return files;
}

CommandLineOutcome Help() {
  PrintHelp();
  return End(FinishOutput() ? ExitAllHandled : ExitSomeFailed);
}

CommandLineOutcome Version() {
  std::fwrite(VersionText.data(), 1, VersionText.size(), stdout);
  return End(FinishOutput() ? ExitAllHandled : ExitSomeFailed);
}

// argv[0] is the command's name.
CommandLineOutcome Info(int argc, char** argv) {
  static const option Options[] = {
      {"json", no_argument, nullptr, 'j'},           {"recursive", no_argument, nullptr, 'r'},
      {"help", no_argument, nullptr, 'h'},           {"dat", required_argument, nullptr, DatOption},
      {"no-dat", no_argument, nullptr, NoDatOption}, {nullptr, 0, nullptr, 0}};
  InfoOptions options;
  DatabaseOptions databases;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":rh", Options, nullptr)) != -1;) {
    if (TakeDatOption(c, databases)) continue;
    switch (c) {
      case 'j':
        options.Json = true;
        break;
      case 'r':
        options.Recursive = true;
        break;
      case 'h':
        return Help();
      default:
        return OptionError(c, argv, Options);
    }
  }
  if (const char* fault = DatOptionsFault(databases))
    return UsageError(std::string("info: ") + fault);
  const std::vector<std::string> files = Operands(argc, argv);
  if (files.empty()) return UsageError("info: no FILE given");
  BufferBulkOutput();
  InstallCommandSignalHandlers();
  DatabaseSet set(std::move(databases));
  return End(RunInfo(files, options, set));
}

CommandLineOutcome Rename(int argc, char** argv) {
  static const option Options[] = {
      {"dry-run", no_argument, nullptr, 'n'},        {"recursive", no_argument, nullptr, 'r'},
      {"help", no_argument, nullptr, 'h'},           {"dat", required_argument, nullptr, DatOption},
      {"no-dat", no_argument, nullptr, NoDatOption}, {nullptr, 0, nullptr, 0}};
  bool dryRun = false;
  bool recursive = false;
  DatabaseOptions databases;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":nrh", Options, nullptr)) != -1;) {
    if (TakeDatOption(c, databases)) continue;
    switch (c) {
      case 'n':
        dryRun = true;
        break;
      case 'r':
        recursive = true;
        break;
      case 'h':
        return Help();
      default:
        return OptionError(c, argv, Options);
    }
  }
  if (const char* fault = DatOptionsFault(databases))
    return UsageError(std::string("rename: ") + fault);
  if (databases.None) return UsageError("rename: --no-dat leaves nothing to match against");
  const std::vector<std::string> files = Operands(argc, argv);
  if (files.empty()) return UsageError("rename: no FILE given");
  InstallCommandSignalHandlers();
  DatabaseSet set(std::move(databases));
  return End(RunRename(files, dryRun, recursive, set));
}

// The layouts --to names, in either case: the three of the conversion dialog, and "sfc", a
// headerless copy under the extension emulators and ROM lists use.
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

CommandLineOutcome Convert(int argc, char** argv) {
  static const option Options[] = {{"to", required_argument, nullptr, 't'},
                                   {"force", no_argument, nullptr, 'f'},
                                   {"output-dir", required_argument, nullptr, 'o'},
                                   {"recursive", no_argument, nullptr, 'r'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {nullptr, 0, nullptr, 0}};
  ConvertOptions options;
  const char* layout = nullptr;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":t:fo:rh", Options, nullptr)) != -1;) {
    switch (c) {
      case 't':
        layout = optarg;
        break;
      case 'f':
        options.Force = true;
        break;
      case 'o':
        options.OutputDir = optarg;
        if (options.OutputDir.empty()) return UsageError("convert: --output-dir is empty");
        break;
      case 'r':
        options.Recursive = true;
        break;
      case 'h':
        return Help();
      default:
        return OptionError(c, argv, Options);
    }
  }
  if (layout == nullptr) return UsageError("convert: --to is missing");
  const NamedLayout named = LayoutNamed(layout);
  options.To = named.To;
  options.Extension = named.Extension;
  if (options.To == FormatNotAnImage)
    return UsageError("convert: unknown layout: " + PrintableName(layout));
  const std::vector<std::string> files = Operands(argc, argv);
  if (files.empty()) return UsageError("convert: no FILE given");
  InstallCommandSignalHandlers();
  return End(RunConvert(files, options));
}

CommandLineOutcome Patch(int argc, char** argv) {
  constexpr int Headered = 0x200, Headerless = 0x201, MakeBps = 0x202, MakeIps = 0x203;
  static const option Options[] = {{"headered", no_argument, nullptr, Headered},
                                   {"headerless", no_argument, nullptr, Headerless},
                                   {"force", no_argument, nullptr, 'f'},
                                   {"output", required_argument, nullptr, 'o'},
                                   {"make-bps", no_argument, nullptr, MakeBps},
                                   {"make-ips", no_argument, nullptr, MakeIps},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"dat", required_argument, nullptr, DatOption},
                                   {"no-dat", no_argument, nullptr, NoDatOption},
                                   {nullptr, 0, nullptr, 0}};
  PatchOptions options;
  DatabaseOptions databases;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":fo:h", Options, nullptr)) != -1;) {
    if (TakeDatOption(c, databases)) continue;
    switch (c) {
      case Headered:
      case Headerless:
        if (options.Apply.Header != HeaderChoice::Auto)
          return UsageError("patch: --headered and --headerless together");
        options.Apply.Header = c == Headered ? HeaderChoice::Headered : HeaderChoice::Headerless;
        break;
      case 'f':
        options.Apply.Force = true;
        break;
      case 'o':
        options.Output = optarg;
        if (options.Output.empty()) return UsageError("patch: -o is empty");
        break;
      case MakeBps:
      case MakeIps:
        if (options.Make != MakePatchKind::None)
          return UsageError("patch: --make-bps and --make-ips together");
        options.Make = c == MakeBps ? MakePatchKind::Bps : MakePatchKind::Ips;
        break;
      case 'h':
        return Help();
      default:
        return OptionError(c, argv, Options);
    }
  }
  if (const char* fault = DatOptionsFault(databases))
    return UsageError(std::string("patch: ") + fault);
  options.Files = Operands(argc, argv);
  if (options.Make != MakePatchKind::None) {
    if (options.Files.size() != 2) return UsageError("patch: give ORIGINAL and MODIFIED");
    if (options.Output.empty()) return UsageError("patch: -o PATCH is missing");
  } else if (options.Files.size() < 2) {
    return UsageError("patch: give IMAGE and at least one PATCH");
  }
  InstallCommandSignalHandlers();
  DatabaseSet set(std::move(databases));
  return End(RunPatch(options, set));
}

const char* MakeAbsolute(DatabaseOptions& options) {
  for (std::string& path : options.Paths) {
    if (path.starts_with('/')) continue;
    char* here = ::getcwd(nullptr, 0);
    if (here == nullptr) return "the current directory cannot be named for --dat";
    path = std::string(here) + "/" + path;
    std::free(here);
  }
  return nullptr;
}

CommandLineOutcome EnterDirectory(const char* dir) {
  if (::chdir(dir) != 0) {
    PrintFileError(dir, std::strerror(errno));
    return End(ExitUsage);
  }
  return CommandLineOutcome{true, 0, {}};
}

}  // namespace

CommandLineOutcome RunCommandLine(int argc, char** argv) {
  // getopt_long reports nothing itself (opterr, and the leading ':' that tells a missing value
  // from an unknown option); options and files may mix after a command.
  opterr = 0;
  if (argc < 2) return CommandLineOutcome{true, 0, {}};
  const std::string_view command = argv[1];
  if (command == "info") return Info(argc - 1, argv + 1);
  if (command == "convert") return Convert(argc - 1, argv + 1);
  if (command == "rename") return Rename(argc - 1, argv + 1);
  if (command == "patch") return Patch(argc - 1, argv + 1);

  static const option Options[] = {{"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {"dat", required_argument, nullptr, DatOption},
                                   {"no-dat", no_argument, nullptr, NoDatOption},
                                   {"no-mouse", no_argument, nullptr, 'm'},
                                   {"view", required_argument, nullptr, 'w'},
                                   {nullptr, 0, nullptr, 0}};
  DatabaseOptions databases;
  bool mouse = true;
  std::optional<bool> longNames;
  optind = 0;
  // "+": the first word that is not an option ends them, so a directory may be named "-x"
  // after "--".
  for (int c; (c = getopt_long(argc, argv, "+:hV", Options, nullptr)) != -1;) {
    if (TakeDatOption(c, databases)) continue;
    switch (c) {
      case 'h':
        return Help();
      case 'V':
        return Version();
      case 'm':
        mouse = false;
        break;
      case 'w':
        if (std::string_view(optarg) != "long" && std::string_view(optarg) != "columns")
          return UsageError("--view takes long or columns, not " + PrintableName(optarg));
        longNames = std::string_view(optarg) == "long";
        break;
      default:
        return OptionError(c, argv, Options);
    }
  }
  if (const char* fault = DatOptionsFault(databases)) return UsageError(fault);
  const std::vector<std::string> rest = Operands(argc, argv);
  if (rest.size() > 1) return UsageError("only one DIR: " + PrintableName(rest[1]));
  // The databases are read once the program is in DIR: a relative --dat is the user's, from
  // where the program was started.
  if (!rest.empty())
    if (const char* fault = MakeAbsolute(databases)) return UsageError(fault);
  CommandLineOutcome outcome{true, 0, {}};
  if (!rest.empty()) outcome = EnterDirectory(argv[optind]);
  outcome.Databases = std::move(databases);
  outcome.Mouse = mouse;
  outcome.LongNames = longNames;
  return outcome;
}

}  // namespace vornis
