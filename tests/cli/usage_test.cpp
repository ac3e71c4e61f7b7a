// The program's answers to its arguments alone: usage, version, and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/program_output.h"

namespace vornis {
namespace {

TEST(CliUsage, HelpAndVersionAnswerOnStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    const test::ProgramOutput run = test::RunVornis({option});
    EXPECT_EQ(run.ExitCode, 0) << option;
    EXPECT_TRUE(run.Out.starts_with("Usage: vornis [--no-mouse] [DIR]\n")) << run.Out;
    EXPECT_NE(
        run.Out.find("convert --to smc|swc|fig|gd3|ufo|mgd|rom|sfc [--force]\n"
                     "                      [--output-dir DIR] [-r] [--quiet|--verbose] FILE..."),
        std::string::npos);
    EXPECT_EQ(run.Err, "");
  }
  for (const char* option : {"--version", "-V"}) {
    const test::ProgramOutput run = test::RunVornis({option});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out,
              "vornis 2.05\n"
              "Copyright (c) 2026 the Vornis developers, under the MIT (Expat) licence.\n");
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_EQ(test::RunVornis({"info", "--help"}).ExitCode, 0);
}

TEST(CliUsage, UsageErrorsExitTwoWithTheShortUsageOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line on standard error
  };
  const Case cases[] = {
      {{"--bogus"}, "vornis: unknown option: --bogus"},
      {{"-x"}, "vornis: unknown option: -x"},
      {{"info"}, "vornis: info: no FILE given"},
      {{"info", "--json", "--jason", "A.SMC"}, "vornis: unknown option: --jason"},
      // A value for an option that takes none, also to an abbreviation of its name.
      {{"info", "--json=1", "A.SMC"}, "vornis: option '--json' takes no value"},
      {{"info", "--js=", "A.SMC"}, "vornis: option '--json' takes no value"},
      {{"convert", "--to", "smc", "--force=yes", "A.SMC"},
       "vornis: option '--force' takes no value"},
      {{"convert", "--to", "smc", "--recursive=1", "A"},
       "vornis: option '--recursive' takes no value"},
      {{"--version=2"}, "vornis: option '--version' takes no value"},
      {{"info", "--jason=1", "A.SMC"}, "vornis: unknown option: --jason"},
      {{"convert", "A.SMC"}, "vornis: convert: --to is missing"},
      {{"convert", "--to", "zip", "A.SMC"}, "vornis: convert: unknown layout: zip"},
      {{"convert", "--to"}, "vornis: option needs a value: --to"},
      {{"convert", "--to", "smc"}, "vornis: convert: no FILE given"},
      {{"convert", "--to", "smc", "--output-dir=", "A.SMC"},
       "vornis: convert: --output-dir is empty"},
      {{"patch", "A.SMC"}, "vornis: patch: give IMAGE and at least one PATCH"},
      {{"patch", "--headered", "--headerless", "A.SMC", "P.IPS"},
       "vornis: patch: --headered and --headerless together"},
      {{"patch", "--make-bps", "A.SMC", "B.SMC"}, "vornis: patch: -o PATCH is missing"},
      {{"patch", "--make-ips", "--make-bps", "-o", "P", "A", "B"},
       "vornis: patch: --make-bps and --make-ips together"},
      {{"one", "two"}, "vornis: only one DIR: two"},
      // Outside bytes in a message are shown, never sent to the terminal as they are.
      {{"--\x1b[2Jx"}, "vornis: unknown option: --\\x1b[2Jx"},
      {{"/no/such/dir"}, "vornis: /no/such/dir: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const test::ProgramOutput run = test::RunVornis(c.args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), c.message);
    EXPECT_EQ(run.Err.find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace vornis
