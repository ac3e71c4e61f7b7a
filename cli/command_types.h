#pragma once
// What a row of the command table (command_table.h) is made of: a command, its operands, the
// options it takes. Parsing (command_args.h), --help and the usage (command_text.h), the bash
// completion (tools/completion/) and the check against the manual's synopsis are all made from
// such rows, so a command is added by adding its row and its run function, and nowhere else.
// docs/ARCHITECTURE.md says how, step by step.

#include <span>
#include <string_view>

namespace vornis {

class CommandArgs;

// What an option's value is; it decides how the value is checked and how the completion offers
// it.
enum class Value : unsigned char {
  None,       // a switch
  File,       // a path to anything; refused when empty; completed with file names after a blank
  Directory,  // a folder; refused when empty; completed with folder names after "="
  Choice,     // one of Option::Choices, in either case; completed with them after "="
  Text,       // any text; not completed
};

// How the usage names an option.
enum class Spelled : unsigned char {
  Long,   // [--force]
  Short,  // [-r]
  Both,   // [-n|--dry-run]
};

struct Option {
  char Short = 0;  // 0: a long name only
  std::string_view Long = {};
  Value Takes = Value::None;
  std::string_view ValueName = {};  // in the help and the usage: PATH, DIR, LAYOUT
  std::string_view Choices = {};    // Value::Choice: the words, as the usage shows them ("smc|mgd")
  Spelled InUsage = Spelled::Long;
  bool Required = false;  // the command refuses to run without it ("--to is missing")
  bool Repeats = false;   // each time adds a value; otherwise the last one given counts
  bool Alone = false;     // answered at once, whatever else is given: --help, --version
  // Its lines in --help, '\n' between them; empty: named on the line of the option before it.
  std::string_view Help = {};
};

// Where a command's option shows.
enum class Shown : unsigned char {
  Usage,    // in the usage of --help and in the manual's synopsis
  Manual,   // in the manual's synopsis only: the short usage leaves it to the text of --help
  Offered,  // taken and completed, in no synopsis (--help after a command)
  Hidden,   // taken so that the command can refuse it with its reason; never offered
};

struct OptionUse {
  const Option* Of = nullptr;  // nullptr ends a command's list
  Shown Where = Shown::Usage;
  // One choice with the next option in the usage: [--headered|--headerless]. The run function
  // refuses the two together.
  bool OrNext = false;
};

// The words after a command's options.
struct Operands {
  std::string_view Name = {};  // as the usage shows them: FILE..., [DIR]
  Value Kind = Value::File;    // File or Directory: what the completion offers
  unsigned Least = 0;          // fewer: "no FILE given"
  unsigned Most = ~0u;         // more (1 is the only limit said so far): "only one DIR: X"
};

struct Command {
  std::string_view Name = {};  // "": the program without a command (the table's first row)
  Operands Takes = {};
  // The help's line beside the command's name, '\n' between lines; for the full-screen row, the
  // paragraph that opens the help.
  std::string_view Summary = {};
  OptionUse Options[16] = {};  // in the usage's order
  // Another way to call it, as the usage shows it after the name (options, operands, in any
  // order): the run function tells the two apart.
  std::string_view OtherForm = {};
  bool OptionsFirst = false;  // the first operand ends the options (otherwise they mix)
  int (*Run)(const CommandArgs&) = nullptr;  // the exit status; the full-screen row has none
};

// A whole table, its first row the full-screen program's.
using CommandTable = std::span<const Command>;

}  // namespace vornis
