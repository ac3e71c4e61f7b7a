#pragma once
// What the driver runs and where: set from its command line by main.

#include <string>

namespace vornis::bench {

struct Config {
  std::string Program;    // the real program, run in a pseudo-terminal
  std::string Floor;      // the listing floor
  std::string Converter;  // one conversion without a terminal
  std::string Nnn;        // the reference file manager; empty when it is missing
  std::string DataDir;    // large directories and images, on the disk of the build
  bool Quick = false;     // fewer repeats, for trying the driver out

  // Repeats of one measurement: the median of these is reported.
  int Reps(int full) const { return Quick ? (full > 3 ? 3 : full) : full; }
};

}  // namespace vornis::bench
