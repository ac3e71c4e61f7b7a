#pragma once
// What the driver runs and where: set from its command line by main.

#include <string>

namespace vornis::bench {

struct Config {
  std::string Program;       // the real program, run in a pseudo-terminal
  std::string Floor;         // the listing floor (C)
  std::string TimerFloor;    // the bare 90 ms timer (C)
  std::string Converter;     // one conversion without a terminal
  std::string ConvertFloor;  // a batch's copies made durable one by one (C); empty: no batch
  std::string HashFloor;     // the reads and hashes of info --json (C); empty: not measured
  std::string Identify;      // makes the identification images, reads a database in-process
  std::string PatchFloor;    // reads an image and a patch, writes the image durably (C)
  std::string Nnn;           // the reference file manager; empty when it is missing
  std::string DataDir;       // large directories and images, on the disk of the build
  std::string TmpfsDir;      // a folder on tmpfs for the in-memory conversions; empty for none
  // A folder on tmpfs for the directories of realistic names (one with inodes enough for
  // millions of entries); TmpfsDir when not given, empty for none.
  std::string NamesTmpfsDir;
  bool Quick = false;  // fewer repeats and no 1M or 1 GiB cases, for trying the driver out

  // Repeats of one measurement: the median of these is reported.
  int Reps(int full) const { return Quick ? (full > 2 ? 2 : full) : full; }
};

}  // namespace vornis::bench
