/*
 * Turns argv into a ParsedCommandLine and answers questions about the options found.
 * ParseCommandLine picks the row, then CommandLineReader goes through the words in order: Words
 * hands options to Long or Shorts, which pass them to Take, and a false result stops the reading
 * with Fault or Answer set. Check runs only when every word was read. Options are compared by
 * address, so a caller must ask with the same Option object the table points to.
 */
#include "cli/command_args.h"

#include <cstdio>

#include "cli/command_text.h"
#include "cli/exit_status.h"
#include "cli/messages.h"
#include "cli/printable.h"

namespace vornis {

bool CommandArgs::Has(const Option& option) const {
  for (const auto& [given, value] : given_)
    if (given == &option) return true;
  return false;
}

// The loop runs to the end so that a later use replaces an earlier one: given "a", then "b", the
// result is "b". The view points into given_ and must not outlive this object.
std::string_view CommandArgs::Value(const Option& option) const {
  std::string_view last;
  for (const auto& [given, value] : given_)
    if (given == &option) last = value;
  return last;
}

std::vector<std::string> CommandArgs::Values(const Option& option) const {
  std::vector<std::string> values;
  for (const auto& [given, value] : given_)
    if (given == &option) values.push_back(value);
  return values;
}

int CommandArgs::UsageError(std::string_view message) const {
  std::string line;
  if (!row_->Name.empty()) line = std::string(row_->Name) + ": ";
  PrintUsageError(table_, line + std::string(message));
  return ExitUsage;
}

void PrintUsageError(CommandTable table, std::string_view message) {
  PrintError(message);
  const std::string usage = UsageText(table);
  std::fwrite(usage.data(), 1, usage.size(), stderr);
}

namespace {

// Changes only A to Z, so the bytes of other UTF-8 characters stay as they are in any locale.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Only the value is lowered, so the table must spell its choices in lower case. For "a|b" the loop
// compares "a", cuts it off with its bar, then compares "b".
bool IsChoice(const Option& option, std::string_view value) {
  const std::string wanted = Lower(value);
  std::string_view rest = option.Choices;
  while (true) {
    const std::size_t bar = rest.find('|');
    // Without a bar left, bar is npos and substr gives the whole rest, so the last choice is still
    // compared before the search gives up.
    if (rest.substr(0, bar) == wanted) return true;
    if (bar == std::string_view::npos) return false;
    rest.remove_prefix(bar + 1);
  }
}

// The operands' word for a message: "FILE" of "FILE...", "DIR" of "[DIR]".
std::string_view OperandWord(std::string_view name) {
  while (!name.empty() && (name.front() == '[')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ']' || name.back() == '.')) name.remove_suffix(1);
  return name.substr(0, name.find(' '));
}

}  // namespace

// Reads the words one at a time, as getopt_long does, so that what is said of a faulty line is
// what was said before the table: the first fault in the order given wins.
struct CommandLineReader {
  const Command& row;
  ParsedCommandLine& out;
  std::string prefix;  // "info: " before a message about the command's own rules

  const Option* ByShort(char c) const {
    for (const OptionUse& use : row.Options)
      if (use.Of != nullptr && use.Of->Short == c && c != 0) return use.Of;
    return nullptr;
  }

  // An exact name, else the one option the text starts; nullptr when none or several.
  const Option* ByLong(std::string_view name) const {
    const Option* found = nullptr;
    for (const OptionUse& use : row.Options) {
      if (use.Of == nullptr) continue;
      if (use.Of->Long == name) return use.Of;
      // An empty name, as in "--=x", would start every option, so it is kept out.
      if (!name.empty() && use.Of->Long.starts_with(name)) {
        // With "json" and "join" in the row, "j" fits both and gives nullptr, while "js" finds
        // "json". The same option listed twice is no conflict.
        if (found != nullptr && found != use.Of) return nullptr;
        found = use.Of;
      }
    }
    return found;
  }

  // False when the reading ends (a fault, or an option that answers alone).
  bool Take(const Option& option, std::string value) {
    // The rest of the line stays unread, so a fault further on is not reported and Check does not
    // run.
    if (option.Alone) {
      out.Answer = &option;
      return false;
    }
    out.Args.given_.emplace_back(&option, std::move(value));
    return true;
  }

  bool Fail(std::string message) {
    out.Fault = std::move(message);
    return false;
  }

  // "--name", "--name=value" or "--name value".
  bool Long(int argc, const char* const* argv, int& i) {
    const std::string_view word = argv[i];
    const std::size_t equals = word.find('=');
    const std::string_view written = word.substr(0, equals);
    const Option* option = ByLong(written.substr(2));
    if (option == nullptr) return Fail("unknown option: " + PrintableName(written));
    if (option->Takes == Value::None) {
      if (equals != std::string_view::npos)
        return Fail("option '--" + std::string(option->Long) + "' takes no value");
      return Take(*option, {});
    }
    // "--name=" gives an empty value, which is accepted here; Check later refuses it for files and
    // directories.
    if (equals != std::string_view::npos)
      return Take(*option, std::string(word.substr(equals + 1)));
    if (i + 1 >= argc) return Fail("option needs a value: " + PrintableName(written));
    // i is the loop counter of Words, taken by reference: moving it on keeps the value from being
    // read again as a word. The value may itself begin with a dash.
    return Take(*option, argv[++i]);
  }

  // "-x", a cluster "-xyz", "-tVALUE" or "-t VALUE".
  bool Shorts(int argc, const char* const* argv, int& i) {
    const std::string_view word = argv[i];
    for (std::size_t at = 1; at < word.size(); ++at) {
      const Option* option = ByShort(word[at]);
      const std::string written = std::string("-") + word[at];
      if (option == nullptr) return Fail("unknown option: " + PrintableName(written));
      if (option->Takes == Value::None) {
        if (!Take(*option, {})) return false;
        continue;
      }
      // An option with a value ends its cluster: in "-abc", where a takes none and b takes one, b
      // gets "c".
      if (at + 1 < word.size()) return Take(*option, std::string(word.substr(at + 1)));
      if (i + 1 >= argc) return Fail("option needs a value: " + written);
      return Take(*option, argv[++i]);
    }
    return true;
  }

  bool Words(int argc, const char* const* argv, int first) {
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
      const std::string_view word = argv[i];
      if (!optionsEnded && word == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && word.starts_with("--")) {
        if (!Long(argc, argv, i)) return false;
      } else if (!optionsEnded && word.size() > 1 && word.front() == '-') {
        if (!Shorts(argc, argv, i)) return false;
      } else {
        // A lone "-" is an operand, as is every word after the first "--".
        out.Args.operands_.emplace_back(word);
        // From here on even words with a leading dash are operands.
        if (row.OptionsFirst) optionsEnded = true;
      }
    }
    return true;
  }

  // What the row asks of the whole line, once every word is read.
  void Check() {
    const CommandArgs& args = out.Args;
    for (const OptionUse& use : row.Options)
      if (use.Of != nullptr && use.Of->Required && !args.Has(*use.Of)) {
        Fail(prefix + "--" + std::string(use.Of->Long) + " is missing");
        return;
      }
    // The pairs are taken by writable reference because a choice is stored back in lower case.
    for (auto& [option, value] : out.Args.given_) {
      if (option->Takes == Value::Choice) {
        if (!IsChoice(*option, value)) {
          Fail(prefix + "unknown " + Lower(option->ValueName) + ": " + PrintableName(value));
          return;
        }
        value = Lower(value);  // as the table spells it
      }
      if ((option->Takes == Value::File || option->Takes == Value::Directory) && value.empty()) {
        Fail(prefix + "--" + std::string(option->Long) + " is empty");
        return;
      }
    }
    const std::size_t count = args.operands_.size();
    if (count < row.Takes.Least) {
      Fail(prefix + "no " + std::string(OperandWord(row.Takes.Name)) + " given");
    } else if (count > row.Takes.Most) {
      // operands_[Most] is the first one too many: with Most at 1 and two operands it is the
      // second.
      Fail(prefix + "only one " + std::string(OperandWord(row.Takes.Name)) + ": " +
           PrintableName(args.operands_[row.Takes.Most]));
    }
  }
};

ParsedCommandLine ParseCommandLine(CommandTable table, int argc, const char* const* argv) {
  // The table must not be empty, since its first row is the fallback.
  const Command* row = &table.front();
  int first = 1;
  if (argc > 1) {
    for (const Command& command : table)
      if (!command.Name.empty() && command.Name == argv[1]) {
        row = &command;
        // Steps over the command's name; under the fallback row argv[1] is read as an ordinary
        // word instead.
        first = 2;
      }
  }
  ParsedCommandLine out{CommandArgs(table, *row), {}, nullptr};
  CommandLineReader reader{*row, out, row->Name.empty() ? "" : std::string(row->Name) + ": "};
  if (reader.Words(argc, argv, first)) reader.Check();
  return out;
}

}  // namespace vornis
