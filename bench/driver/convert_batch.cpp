// A batch conversion: 1,000 headered images of 256 KiB on the disk, all named on one command
// line, headered to headerless, from start to exit, beside the C floor (bench/convert_floor.c)
// with the program's durability: each copy fsynced before it has its name, the directory once
// for each group of 64 files or 64 MiB, as the program groups them. An untimed round first, so
// both read a warm cache; everything dirty is written back before each command.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/driver/convert_cases.h"
#include "bench/driver/room.h"
#include "bench/driver/sections.h"
#include "bench/driver/spawn.h"
#include "bench/driver/stats.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::bench {
namespace {

constexpr int BatchFiles = 1000;
constexpr int BatchMbit = 2;       // 256 KiB of image, and its copier header
constexpr double BatchGoal = 1.0;  // x the floor

std::string SourceName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "G%04d.smc", i);
  return name;
}

std::string TargetName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "G%04d.mgd", i);
  return name;
}

void RemoveTargets(const std::string& dir) {
  for (int i = 0; i < BatchFiles; ++i) ::unlink((dir + "/" + TargetName(i)).c_str());
}

}  // namespace

void MeasureConversionBatch(const Config& config, const Converter& converter, Report& report) {
  report.Section("Batch conversion on disk (" + converter.Label + ", start to exit)");
  const std::string what = "1,000 images of 256 KiB, headered to headerless, on disk";
  if (!converter.CommandLine) {
    report.Skipped(what, "needs vornis convert");
    return;
  }
  if (config.ConvertFloor.empty()) {
    report.Skipped(what, "no floor given (--convert-floor)");
    return;
  }
  const std::string dir = config.DataDir + "/convert-batch";
  ::mkdir(dir.c_str(), 0755);
  const mkimage::ImageRecipe recipe = mkimage::ImageOfMbit(BatchMbit, true);
  const std::string noRoom =
      NoRoomFor(dir, 2ull * BatchFiles * static_cast<std::uint64_t>(recipe.Size));
  if (!noRoom.empty()) {
    report.Skipped(what, noRoom);
    return;
  }
  std::vector<std::string> own{config.Program, "convert", "--to", "mgd", "--force"};
  std::vector<std::string> floor{config.ConvertFloor, "512", "mgd"};
  for (int i = 0; i < BatchFiles; ++i) {
    const std::string name = SourceName(i);
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) != 0 || st.st_size != recipe.Size) {
      if (!mkimage::WriteImage(dir + "/" + name, recipe)) {
        report.Failed(what, "cannot write the images");
        return;
      }
    }
    own.push_back(name);
    floor.push_back(name);
  }
  std::vector<double> a, b, peak;
  for (int rep = -1; rep < config.Reps(5); ++rep) {
    RemoveTargets(dir);
    ::sync();
    const RunResult x = RunCommand(own, dir, true);
    if (rep < 0 && x.Ok) {
      const RunResult same =
          RunCommand({"cmp", "-s", "-i", "512:0", dir + "/" + SourceName(BatchFiles - 1),
                      dir + "/" + TargetName(BatchFiles - 1)});
      if (!same.Ok) {
        report.Failed(what, "a converted file's image differs from its source's");
        return;
      }
    }
    RemoveTargets(dir);
    ::sync();
    const RunResult y = RunCommand(floor, dir, true);
    for (const RunResult* r : {&x, &y}) {
      if (!r->Ok) {
        RemoveTargets(dir);
        report.Failed(what, r->Error);
        return;
      }
    }
    if (rep < 0) continue;
    a.push_back(x.WallMs);
    b.push_back(y.WallMs);
    peak.push_back(static_cast<double>(x.MaxRssKiB));
  }
  RemoveTargets(dir);
  const double m = Median(a), f = Median(b);
  report.Add(Limited(what, Ms(m), "C floor, the same durability " + Ms(f), Ratio(m, f),
                     "<= 1.0 x floor", m, BatchGoal * f));
  report.Add({"Peak memory, the batch", MiB(Median(peak)), "", "", "", {}, {}});
}

void MeasureConversionBatchAlone(const Config& config, Report& report) {
  MeasureConversionBatch(config, FindConverter(config), report);
}

}  // namespace vornis::bench
