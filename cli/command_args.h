#pragma once
// The words of a command line read against the command table: which row, the options given
// with their values, the operands, or the usage error that stopped the reading.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_types.h"

namespace vornis {

class CommandArgs {
 public:
  CommandArgs(CommandTable table, const Command& row) : table_(table), row_(&row) {}

  const Command& Row() const { return *row_; }
  // Whether the option was given at all.
  bool Has(const Option& option) const;
  // The value it was last given; empty when it was not given.
  std::string_view Value(const Option& option) const;
  // Every value it was given, in order.
  std::vector<std::string> Values(const Option& option) const;
  const std::vector<std::string>& Operands() const { return operands_; }

  // "vornis: COMMAND: message" and the short usage on standard error; returns ExitUsage.
  int UsageError(std::string_view message) const;
  CommandTable Table() const { return table_; }

 private:
  friend struct CommandLineReader;
  CommandTable table_;
  const Command* row_;
  std::vector<std::pair<const Option*, std::string>> given_;  // in the order given
  std::vector<std::string> operands_;
};

struct ParsedCommandLine {
  CommandArgs Args;
  // Set: a usage error, said as it stands (the command's name already in front).
  std::string Fault;
  // Set: an option that answers alone (--help, --version) was met before any fault.
  const Option* Answer = nullptr;
};

// argv[0] is the program; a command is named by argv[1] exactly, else the table's first row, the
// full-screen program's, reads every word. Options follow GNU's rules: long ones may be shortened
// to any unambiguous start and take their value after "=" or as the next word, short ones cluster
// ("-rn", "-tsmc"), and
// "--" ends them.
ParsedCommandLine ParseCommandLine(CommandTable table, int argc, const char* const* argv);

// "vornis: message" and the short usage made from table on standard error, for an exit status
// of 2.
void PrintUsageError(CommandTable table, std::string_view message);

}  // namespace vornis
