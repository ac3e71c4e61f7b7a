/*
 * Builds the usage, the help, the manual's synopsis lines and the bash completion as strings from
 * the table's rows; nothing is printed here. Small helpers spell one option or one row, and the
 * usage and the manual's lines share SynopsisWords, differing in whether the options marked Manual
 * are let in. The help begins with the usage, then sorts the options into those a single row takes
 * and those several share, by comparing addresses. Apart from the completion, the texts read the
 * table's first row without a test, so the table must not be empty.
 */
#include "cli/command_text.h"

#include <span>
#include <string_view>

#include "cli/command_types.h"
#include "cli/messages.h"

namespace vornis {
namespace {

// Counted from 0: a description starts after 24 characters, and its further lines are indented by
// as many.
constexpr std::size_t HelpColumn = 24;  // where the help's descriptions start

// Added to the help as it stands, so its lines are broken by hand. The leading line break sets it
// off from the options.
constexpr std::string_view Closing =
    "\n"
    "A FILE that is an archive (zip, 7z, tar, ...) stands for each image in it, and\n"
    "ARCHIVE#MEMBER for one of them; copies of members go next to the archive.\n"
    "\n"
    "Exit status: 0 when every FILE was handled, 1 when one was not (not an image,\n"
    "unreadable, not written, refused, not matched, a database unreadable), 2 for a\n"
    "usage error. See vornis(1).\n";

std::string LongName(const Option& option) {
  return "--" + std::string(option.Long);
}

// "--dat PATH", "--to smc|mgd|rom|sfc", "-n|--dry-run": the option without its brackets.
std::string BareUsageWord(const Option& option) {
  std::string word;
  // An option spelled Short or Both needs a Short letter; with 0 there, a null character would end
  // up in the text.
  if (option.InUsage == Spelled::Short) word = std::string("-") + option.Short;
  if (option.InUsage == Spelled::Both) word = std::string("-") + option.Short + "|";
  if (option.InUsage != Spelled::Short) word += LongName(option);
  // A choice shows its words in place of ValueName, so the usage alone tells what may be given.
  if (option.Takes == Value::Choice)
    word += " " + std::string(option.Choices);
  else if (option.Takes != Value::None)
    word += " " + std::string(option.ValueName);
  return word;
}

// The null test comes first because the unused slots of a row's array are passed here too; callers
// may use Of once this is true.
bool InSynopsis(const OptionUse& use, bool withManualOnly) {
  return use.Of != nullptr &&
         (use.Where == Shown::Usage || (withManualOnly && use.Where == Shown::Manual));
}

// The row's synopsis as words: "[--dat PATH]...", "--to smc|mgd|rom|sfc",
// "[--headered|--headerless]", then the operands.
std::vector<std::string> SynopsisWords(const Command& row, bool withManualOnly) {
  std::vector<std::string> words;
  // Collects alternatives until one without OrNext closes the group: "--headered|" waits, then
  // "--headerless" completes "[--headered|--headerless]". An OrNext option with nothing shown
  // after it would leave its group unfinished and out of the result.
  std::string group;
  bool required = false;
  for (const OptionUse& use : row.Options) {
    if (!InSynopsis(use, withManualOnly)) continue;
    group += BareUsageWord(*use.Of);
    // One required option in a group is enough to take the brackets off the whole group.
    required = required || use.Of->Required;
    if (use.OrNext) {
      group += "|";
      continue;
    }
    if (!required) group = "[" + group + "]";
    // After the brackets, so that the dots apply to the whole: "[--dat PATH]...". Only the group's
    // last option is asked.
    if (use.Of->Repeats) group += "...";
    words.push_back(group);
    group.clear();
    required = false;
  }
  if (!row.Takes.Name.empty()) words.emplace_back(row.Takes.Name);
  return words;
}

std::string Named(const Command& row) {
  std::string line(ProgramName);
  if (!row.Name.empty()) line += " " + std::string(row.Name);
  return line;
}

std::string RowSynopsis(const Command& row, bool withManualOnly) {
  std::string line = Named(row);
  for (const std::string& word : SynopsisWords(row, withManualOnly)) line += " " + word;
  return line;
}

// The usage's lines of a row: an option that would end past the 80th column starts a further
// line, under the first word after the name; the operands stay with the last option.
std::string UsageLines(const Command& row, std::string_view lead) {
  const std::string start = std::string(lead) + Named(row);
  std::string text, line = start;
  const std::vector<std::string> words = SynopsisWords(row, false);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // SynopsisWords puts the operands last, when the row names them. They never start a line, even
    // if the line then passes 80 columns.
    const bool operands = i + 1 == words.size() && !row.Takes.Name.empty();
    // For convert, the line is 68 characters after "[--force]"; "[--output-dir DIR]" would make it
    // 87, so it moves down. The last test keeps a word too long for any line from leaving a line
    // with only the name.
    if (!operands && line.size() + 1 + word.size() > 80 && line.size() > start.size()) {
      text += line + "\n";
      line = std::string(start.size(), ' ');
    }
    line += " " + word;
  }
  return text + line + "\n";
}

// "vornis --help | --version": the options of the full-screen row that answer alone.
std::string AloneSynopsis(CommandTable table) {
  std::string line(ProgramName);
  const char* between = " ";
  // Only the first row is searched, because other rows take --help as well and would repeat it.
  for (const OptionUse& use : table.front().Options)
    if (use.Of != nullptr && use.Of->Alone) {
      line += between + LongName(*use.Of);
      between = " | ";
    }
  return line;
}

// "  LABEL" padded to the help's column, then the text; its further lines under the first.
void AddHelpLines(std::string& out, std::string label, std::string_view text) {
  out += "  " + label;
  const std::size_t used = 2 + label.size();
  // A label that leaves fewer than two blanks before the column still gets two: used 22 is padded
  // to 24, used 23 makes the text start at 25.
  out += std::string(used + 2 <= HelpColumn ? HelpColumn - used : 2, ' ');
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find('\n', at);
    // On the last line end is npos; the count is then larger than what is left, and substr stops
    // at the end of the text.
    out += text.substr(at, end - at);
    out += '\n';
    if (end == std::string_view::npos) break;
    out += std::string(HelpColumn, ' ');
    at = end + 1;
  }
}

std::string HelpLabel(const Option& option) {
  std::string label = option.Short != 0 ? std::string("-") + option.Short + ", " : "";
  label += LongName(option);
  if (option.Takes != Value::None) label += " " + std::string(option.ValueName);
  return label;
}

// An option's help line; the options after it that have no help of their own are named on it.
void AddOptionHelp(std::string& out, const Option& option, std::span<const Option* const> after) {
  // Four blanks stand in for "-x, ", so long names line up whether or not there is a short one.
  std::string label = (option.Short != 0 ? "" : "    ") + HelpLabel(option);
  for (const Option* next : after) {
    // The first option with help of its own ends the run, as it gets its own line.
    if (!next->Help.empty()) break;
    label += ", " + HelpLabel(*next);
  }
  AddHelpLines(out, label, option.Help);
}

// Options without help are skipped here, since the line before names them; one that came first in
// the list would not appear at all.
void AddOptionsHelp(std::string& out, const std::vector<const Option*>& options) {
  for (std::size_t i = 0; i < options.size(); ++i)
    if (!options[i]->Help.empty())
      AddOptionHelp(out, *options[i], std::span(options).subspan(i + 1));
}

// Compares addresses, so two options that are both spelled --force count apart. Hidden uses count
// as well: an option one row shows and another only refuses is a shared one.
unsigned RowsTaking(CommandTable table, const Option& option) {
  unsigned rows = 0;
  for (const Command& row : table)
    for (const OptionUse& use : row.Options)
      if (use.Of == &option) ++rows;
  return rows;
}

// Described under its own command: an option only that row takes, and not one that answers
// alone (those belong to the program).
bool OwnOption(CommandTable table, const OptionUse& use) {
  return use.Of != nullptr && use.Where != Shown::Hidden && !use.Of->Alone &&
         RowsTaking(table, *use.Of) == 1;
}

// The words the completion offers for a row's options: "--to=" for a value given after "=".
std::string Words(const Command& row) {
  std::string words;
  for (const OptionUse& use : row.Options) {
    if (use.Of == nullptr || use.Where == Shown::Hidden) continue;
    if (use.Of->Short != 0) words += std::string(" -") + use.Of->Short;
    words += " " + LongName(*use.Of);
    // Matches the completion script, which leaves out the blank after a word ending in "=". File
    // values follow a blank instead.
    if ((use.Of->Takes == Value::Directory || use.Of->Takes == Value::Choice)) words += "=";
  }
  // Each word was added with a blank before it; the first is dropped. The test is needed because
  // substr(1) throws on an empty string.
  return words.empty() ? words : words.substr(1);
}

// compgen -W wants its words parted by blanks: "4|8|12" becomes "4 8 12".
std::string Choices(const Option& option) {
  std::string words(option.Choices);
  for (char& c : words)
    if (c == '|') c = ' ';
  return words;
}

}  // namespace

std::string UsageText(CommandTable table) {
  std::string text;
  const char* lead = "Usage: ";
  for (const Command& row : table) {
    text += UsageLines(row, lead);
    // As wide as "Usage: ", so the program's name lines up in every row. The other form below is
    // written after this change and is indented too.
    lead = "       ";
    if (!row.OtherForm.empty()) text += lead + Named(row) + " " + std::string(row.OtherForm) + "\n";
  }
  return text + lead + AloneSynopsis(table) + "\n";
}

std::string HelpText(CommandTable table) {
  std::string text = UsageText(table) + "\n" + std::string(table.front().Summary) + "\n\n";
  std::vector<const Option*> shared;
  for (const Command& row : table) {
    // The nameless row's summary already opened the help, so only its own options are added,
    // straight under that paragraph.
    if (!row.Name.empty())
      AddHelpLines(text, std::string(row.Name) + " " + std::string(row.Takes.Name), row.Summary);
    std::vector<const Option*> own;
    for (const OptionUse& use : row.Options)
      if (OwnOption(table, use)) own.push_back(use.Of);
    AddOptionsHelp(text, own);
  }
  // Those several rows take, after the commands, in the order the commands first name them;
  // the full-screen row's come last.
  auto addShared = [&](const Command& row) {
    for (const OptionUse& use : row.Options) {
      // Exactly what the loop above left out, apart from hidden uses, so an option is described
      // either under its command or here.
      if (use.Of == nullptr || use.Where == Shown::Hidden || OwnOption(table, use)) continue;
      bool seen = false;
      for (const Option* o : shared) seen = seen || o == use.Of;
      if (!seen) shared.push_back(use.Of);
    }
  };
  for (const Command& row : table)
    if (!row.Name.empty()) addShared(row);
  addShared(table.front());
  AddOptionsHelp(text, shared);
  return text + std::string(Closing);
}

std::vector<std::string> ManualSynopsis(CommandTable table) {
  std::vector<std::string> lines;
  for (const Command& row : table) {
    // One unbroken line a row, unlike the usage, with the options marked Manual included.
    lines.push_back(RowSynopsis(row, true));
    if (!row.OtherForm.empty()) lines.push_back(Named(row) + " " + std::string(row.OtherForm));
  }
  lines.push_back(AloneSynopsis(table));
  return lines;
}

std::string BashCompletion(CommandTable table) {
  // The same names in two forms: words for compgen, and alternatives for a shell case pattern.
  std::string names, pattern;  // "info convert", "info | convert"
  for (const Command& row : table) {
    if (row.Name.empty()) continue;
    names += (names.empty() ? "" : " ") + std::string(row.Name);
    pattern += (pattern.empty() ? "" : " | ") + std::string(row.Name);
  }

  std::string s =
      "# Bash completion for vornis, made from the program's command table: its commands, their\n"
      "# options long and short, each option's values (also after \"=\"), and files or folders\n"
      "# where they go.\n"
      "\n"
      "_vornis() {\n"
      "  local cur prev words cword split\n"
      "  _init_completion -s || return\n"
      "\n"
      "  local command=\"\"\n"
      "  if ((cword > 1)); then\n"
      "    case ${words[1]} in\n"
      "      " +
      pattern +
      ") command=${words[1]} ;;\n"
      "    esac\n"
      "  fi\n"
      "\n"
      "  # The value of an option.\n"
      "  case $command:$prev in\n";
  for (const Command& row : table)
    for (const OptionUse& use : row.Options) {
      // Switches are left out: the word after one is an operand, which the last part of the script
      // completes.
      if (use.Of == nullptr || use.Where == Shown::Hidden || use.Of->Takes == Value::None) continue;
      // The script matches "command:previous word", so the same option can complete differently
      // under two commands: "convert:-t | convert:--to" and "split:-t | split:--to" offer
      // different layouts. Without a command the part before the colon is empty.
      const std::string at = std::string(row.Name) + ":";
      s += "    ";
      if (use.Of->Short != 0) s += at + "-" + use.Of->Short + " | ";
      s += at + LongName(*use.Of) + ")\n";
      switch (use.Of->Takes) {
        case Value::File:
          s += "      _filedir\n";
          break;
        case Value::Directory:
          s += "      _filedir -d\n";
          break;
        case Value::Choice:
          s += "      COMPREPLY=($(compgen -W '" + Choices(*use.Of) + "' -- \"$cur\"))\n";
          break;
        // Free text: the branch then holds only its return, which keeps the script from going on
        // to offer options or files.
        default:
          break;
      }
      s += "      return\n      ;;\n";
    }
  // split is true when the word was cut at "="; if no branch above took that option, its value
  // must not be completed as an operand.
  s += "  esac\n"
       "  $split && return\n"
       "\n"
       "  if [[ $cur == -* ]]; then\n"
       "    case $command in\n";
  for (const Command& row : table)
    s += "      " + (row.Name.empty() ? std::string("\"\"") : std::string(row.Name)) +
         ") COMPREPLY=($(compgen -W '" + Words(row) + "' -- \"$cur\")) ;;\n";
  s += "    esac\n"
       "    # An option whose value follows its \"=\" leaves the cursor there.\n"
       "    [[ \" ${COMPREPLY[*]} \" == *\"= \"* ]] && compopt -o nospace\n"
       "    return\n"
       "  fi\n"
       "\n"
       "  case $command in\n";
  for (const Command& row : table) {
    const char* files = row.Takes.Kind == Value::Directory ? "_filedir -d" : "_filedir";
    if (row.Name.empty()) {
      // The commands are offered only as the first word, beside the folders. COMPREPLY is set
      // before _filedir runs, because _filedir adds to it, and setting it afterwards would lose
      // the folders.
      s += "    \"\")\n"
           "      ((cword == 1)) && COMPREPLY=($(compgen -W '" +
           names +
           "' -- \"$cur\"))\n"
           "      " +
           files +
           "\n"
           "      ;;\n";
    } else {
      s += "    " + std::string(row.Name) + ") " + files + " ;;\n";
    }
  }
  s += "  esac\n"
       "}\n"
       "complete -F _vornis vornis\n";
  return s;
}

}  // namespace vornis
