#pragma once
// The conversion cases and how one is run: through `vornis convert` when the program has its
// command line, through the converter alone (bench/convert_run.cpp) when not.

#include <string>
#include <vector>

#include "bench/driver/bench_config.h"
#include "bench/driver/report.h"
#include "bench/driver/spawn.h"

namespace vornis::bench {

struct Case {
  int MiBytes;
  bool Headered;
  std::string Source;        // name in the conversion folder
  std::string Target;        // what the conversion writes
  const char* To;            // the name of the target layout
  bool KeepsLayout = false;  // headerless to headerless: every byte stays where it was
};

// Headered to headerless (strip), headerless to headered (add), then headerless to headerless
// (the layout kept), at one size.
std::vector<Case> CasesOf(int miBytes);
std::string Describe(const Case& c);
// "64 MiB", "1 GiB"
std::string SizeLabel(int miBytes);
// The source's bytes that the target holds, as cmp -i wants them: "512:0", "0:512", "0:0".
std::string CmpSkip(const Case& c);
// Writes the case's source image at path, unless one of its size is there.
bool MakeImage(const std::string& path, const Case& c);

struct Converter {
  bool CommandLine = false;  // `vornis convert`, else the converter alone
  std::string Label;
};
Converter FindConverter(const Config& config);
RunResult RunConversion(const Config& config, const Converter& converter, const std::string& dir,
                        const Case& c);

// Writes back everything dirty and drops the page cache (root only): the next command reads
// from the disk. False, with why, when the system does not let this process do it.
bool DropCaches(std::string& why);

// Through the full screen: C on the image and Alt+O in the dialog, until the re-read list shows
// the new file.
void MeasureConversionOnScreen(const Config& config, Report& report);
// Many small images on one command line, beside the C floor that makes each durable in turn.
void MeasureConversionBatch(const Config& config, const Converter& converter, Report& report);

}  // namespace vornis::bench
