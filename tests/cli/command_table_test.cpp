// The command table: the manual's synopsis says what the table says, the help describes every
// option once, and a line is read by GNU's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cli/command_args.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/command_text.h"

namespace vornis {
namespace {

// The words of a roff request line: quoted ones kept whole, "\-" as "-", fonts dropped.
std::vector<std::string> RoffWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
      word += '-';
      ++i;
      any = true;
    } else if (c == '\\' && i + 2 < line.size() && line[i + 1] == 'f') {
      i += 2;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// The SYNOPSIS section as text, one line between .br requests: .B and .I join their words with
// blanks, the alternating fonts (.RB, .IR, ...) without, and one request follows another after a
// blank.
std::vector<std::string> ManualSynopsisLines() {
  std::ifstream page(VORNIS_MANUAL);
  std::vector<std::string> lines;
  std::string current;
  bool inSection = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH")) {
      inSection = line == ".SH SYNOPSIS";
      continue;
    }
    if (!inSection) continue;
    if (line == ".br") {
      lines.push_back(current);
      current.clear();
      continue;
    }
    std::vector<std::string> words = RoffWords(line);
    if (words.empty()) continue;
    const std::string request = words.front();
    words.erase(words.begin());
    std::string text;
    for (const std::string& w : words)
      text += ((request == ".B" || request == ".I") && !text.empty() ? " " : "") + w;
    if (request.size() != 2 && request.size() != 3) text = line;  // plain text
    current += (current.empty() ? "" : " ") + text;
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

TEST(CommandTable, TheManualsSynopsisIsTheTables) {
  std::vector<std::string> manual = ManualSynopsisLines();
  ASSERT_FALSE(manual.empty()) << "no SYNOPSIS in " << VORNIS_MANUAL;
  std::vector<std::string> table = ManualSynopsis(Commands());
  std::sort(manual.begin(), manual.end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(manual, table);
}

TEST(CommandTable, TheHelpDescribesEveryRowAndEveryOptionOnce) {
  const std::string help = HelpText(Commands());
  EXPECT_TRUE(help.starts_with(UsageText(Commands())));
  std::set<const Option*> options;
  for (const Command& row : Commands()) {
    SCOPED_TRACE(std::string(row.Name));
    if (!row.Name.empty()) {
      EXPECT_NE(help.find("\n  " + std::string(row.Name) + " "), help.npos);
    }
    std::set<char> shorts;
    std::set<std::string_view> longs;
    for (const OptionUse& use : row.Options) {
      if (use.Of == nullptr) continue;
      EXPECT_TRUE(use.Of->Short == 0 || shorts.insert(use.Of->Short).second) << use.Of->Long;
      EXPECT_TRUE(longs.insert(use.Of->Long).second) << use.Of->Long;
      EXPECT_EQ(use.Of->Takes == Value::Choice, !use.Of->Choices.empty()) << use.Of->Long;
      EXPECT_EQ(use.Of->Takes == Value::None, use.Of->ValueName.empty()) << use.Of->Long;
      if (use.Where != Shown::Hidden) options.insert(use.Of);
    }
  }
  // Each option's line once: its names, then the first line of its help (or, with no help of
  // its own, its names on the line before).
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = help.find(text); at != help.npos; at = help.find(text, at + 1)) ++n;
    return n;
  };
  for (const Option* option : options) {
    std::string names = "--" + std::string(option->Long);
    if (!option->ValueName.empty()) names += " " + std::string(option->ValueName);
    if (option->Help.empty()) {
      EXPECT_EQ(count(", " + names + "  "), 1u) << names;
      continue;
    }
    const std::string_view first = option->Help.substr(0, option->Help.find('\n'));
    std::size_t lines = 0;
    for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
      end = help.find('\n', at);
      const std::string_view line = std::string_view(help).substr(at, end - at);
      const bool named =
          line.find(" " + names + " ") != line.npos || line.find(" " + names + ",") != line.npos;
      if (named && line.ends_with(first)) ++lines;
    }
    EXPECT_EQ(lines, 1u) << names << ": " << first;
  }
}

// What a line comes to, in a few words: "info: ops=[A] json" or the fault, or "answer --help".
std::string Read(std::vector<const char*> words) {
  words.insert(words.begin(), "vornis");
  const ParsedCommandLine line =
      ParseCommandLine(Commands(), static_cast<int>(words.size()), words.data());
  if (line.Answer != nullptr) return "answer --" + std::string(line.Answer->Long);
  if (!line.Fault.empty()) return "fault " + line.Fault;
  const CommandArgs& args = line.Args;
  std::string said = std::string(args.Row().Name) + ":";
  for (const std::string& operand : args.Operands()) said += " " + operand;
  for (const OptionUse& use : args.Row().Options) {
    if (use.Of == nullptr || !args.Has(*use.Of)) continue;
    said += " --" + std::string(use.Of->Long);
    for (const std::string& value : args.Values(*use.Of))
      if (!value.empty()) said += "=" + value;
  }
  return said;
}

TEST(CommandTable, ALineIsReadAsGetoptReadsIt) {
  struct Case {
    std::vector<const char*> words;
    std::string read;
  };
  const Case cases[] = {
      {{}, ":"},
      {{"ROMS"}, ": ROMS"},
      // Options of the program come before DIR; after it, a word is a second DIR.
      {{"--no-mouse", "ROMS"}, ": ROMS --no-mouse"},
      {{"ROMS", "--no-mouse"}, "fault only one DIR: --no-mouse"},
      {{"--", "-x"}, ": -x"},
      {{"--dat", "A.DAT", "--dat=B.DAT"}, ": --dat=A.DAT=B.DAT"},
      // A command's options and files mix; short ones cluster and take a value joined or next.
      {{"info", "A.SMC", "--json", "-r"}, "info: A.SMC --json --recursive"},
      {{"rename", "-rn", "A.SMC"}, "rename: A.SMC --dry-run --recursive"},
      {{"convert", "-tsmc", "A"}, "convert: A --to=smc"},
      {{"convert", "-rt", "MGD", "A"}, "convert: A --to=mgd --recursive"},
      {{"--view", "LONG"}, ": --view=long"},
      {{"--view=wide"}, "fault unknown view: wide"},
      {{"convert", "--to", "rom", "--to=smc", "A"}, "convert: A --to=rom=smc"},
      {{"convert", "--output", "OUT", "--t=sfc", "A"}, "convert: A --to=sfc --output-dir=OUT"},
      {{"convert", "--to", "smc", "--", "--force"}, "convert: --force --to=smc"},
      {{"info", "-"}, "info: -"},
      // A start two options share names neither; "info" names the command only first.
      {{"rename", "--d", "A"}, "fault unknown option: --d"},
      {{"--dat", "X", "info"}, ": info --dat=X"},
      {{"convert", "--to", "smc", "-fx", "A"}, "fault unknown option: -x"},
      {{"convert", "-t"}, "fault option needs a value: -t"},
      {{"convert", "--to=bin", "A"}, "fault convert: unknown layout: bin"},
      {{"info", "--dat", "", "A"}, "fault info: --dat is empty"},
      {{"info", "--dat="}, "fault info: --dat is empty"},
      // An option that answers alone does so before any fault after it, but not before one
      // ahead of it.
      {{"info", "--help", "--bogus"}, "answer --help"},
      {{"info", "--bogus", "--help"}, "fault unknown option: --bogus"},
      {{"convert", "-h"}, "answer --help"},
      {{"--vers"}, "answer --version"},
      {{"info", "--version"}, "fault unknown option: --version"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.words), c.read);
}

}  // namespace
}  // namespace vornis
