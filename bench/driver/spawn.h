#pragma once
// Runs a command to its end as a reference measurement: wall time from fork to exit and the
// peak memory the kernel recorded for it.

#include <string>
#include <vector>

namespace vornis::bench {

struct RunResult {
  bool Ok = false;  // started, and exited with 0
  double WallMs = 0;
  long MaxRssKiB = 0;
  std::string Error;
};

// Standard output goes to /dev/null, input is /dev/null; standard error is kept for failures
// unless quiet (a program that draws progress on a terminal must not find one there).
RunResult RunCommand(const std::vector<std::string>& argv, const std::string& workDir = ".",
                     bool quiet = false);

}  // namespace vornis::bench
