#pragma once
// Runs the real program with arguments, without a terminal, and collects what it says.

#include <string>
#include <vector>

namespace vornis::test {

struct ProgramOutput {
  std::string Out;
  std::string Err;
  int ExitCode = -1;  // -1: it did not exit normally
};

// Runs the program in workDir with stdin from /dev/null.
ProgramOutput RunVornis(const std::vector<std::string>& args, const std::string& workDir = ".");
// The same with standard error sent where standard output goes: Out holds both, in the order
// they were written, and Err nothing.
ProgramOutput RunVornisMerged(const std::vector<std::string>& args,
                              const std::string& workDir = ".");

}  // namespace vornis::test
