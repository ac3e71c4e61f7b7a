/*
 * Decides from the parsed line what the program does: print an answer, report a usage fault, run
 * the row's function, or, for a row without one, prepare the full-screen program. End builds the
 * outcome for the finished cases, with its first field false and an exit code. FullScreen sets
 * that field to true and fills in the databases and display settings, after changing to the
 * directory if one was given.
 */
#include "cli/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "cli/command_args.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/command_text.h"
#include "cli/database_options.h"
#include "cli/messages.h"

namespace vornis {
namespace {

CommandLineOutcome End(int code) {
  return CommandLineOutcome{false, code, {}};
}

void WriteHelp() {
  const std::string help = HelpText(Commands());
  std::fwrite(help.data(), 1, help.size(), stdout);
}

CommandLineOutcome Answer(const Option& option) {
  // The option is told by its address; any other that answers alone gets the help text.
  if (&option == &VersionOption)
    std::fwrite(VersionText.data(), 1, VersionText.size(), stdout);
  else
    WriteHelp();
  // The text counts as delivered only when FinishOutput succeeds, so a failure there shows in the
  // exit status.
  return End(FinishOutput() ? ExitAllHandled : ExitSomeFailed);
}

// Returns nullptr on success, else the message to show. Started in /a, "b.dat" becomes "/a/b.dat";
// absolute paths stay as they are.
const char* MakeAbsolute(DatabaseOptions& options) {
  for (std::string& path : options.Paths) {
    if (path.starts_with('/')) continue;
    // Given no buffer, getcwd allocates one, which is freed below once copied.
    char* here = ::getcwd(nullptr, 0);
    if (here == nullptr) return "the current directory cannot be named for --dat";
    path = std::string(here) + "/" + path;
    std::free(here);
  }
  return nullptr;
}

// The full-screen program's line: the databases, the mouse, and the directory entered.
CommandLineOutcome FullScreen(const CommandArgs& args) {
  std::optional<DatabaseOptions> databases = DatabaseOptionsOf(args);
  if (!databases) return End(ExitUsage);
  CommandLineOutcome outcome{true, 0, {}};
  if (!args.Operands().empty()) {
    // The databases are read once the program is in DIR: a relative --dat is the user's, from
    // where the program was started.
    if (const char* fault = MakeAbsolute(*databases)) return End(args.UsageError(fault));
    const std::string& dir = args.Operands().front();
    if (::chdir(dir.c_str()) != 0) {
      PrintFileError(dir, std::strerror(errno));
      return End(ExitUsage);
    }
  }
  outcome.Databases = std::move(*databases);
  outcome.Mouse = !args.Has(NoMouseOption);
  // Without the option LongNames keeps its initial value.
  if (args.Has(ViewOption)) outcome.LongNames = args.Value(ViewOption) == "long";
  outcome.DesignSize = args.Has(SizeOption);
  return outcome;
}

}  // namespace

CommandLineOutcome RunCommandLine(int argc, char** argv) {
  const ParsedCommandLine line = ParseCommandLine(Commands(), argc, argv);
  if (line.Answer != nullptr) return Answer(*line.Answer);
  if (!line.Fault.empty()) {
    PrintUsageError(Commands(), line.Fault);
    return End(ExitUsage);
  }
  const Command& row = line.Args.Row();
  if (row.Run == nullptr) return FullScreen(line.Args);
  return End(row.Run(line.Args));
}

}  // namespace vornis
