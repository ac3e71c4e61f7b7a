// Identification: reading the MAME Super NES list, and `info --json` (SHA-1 and all) over
// 10,000 small and 200 large images beside a C floor that does the same reads and hashes.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/driver/sections.h"
#include "bench/driver/spawn.h"
#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

constexpr const char* SoftwareList = "/usr/share/games/mame/hash/snes.xml";
constexpr double ListGoalMs = 5.0;  // "a few milliseconds", as a run pays it: the first read
constexpr double LargeGoal = 1.15;  // x the floor: the hashing is the work
constexpr double SmallGoal = 2.0;   // x the floor: per file, the probe and the record add up

// Median milliseconds of one read of the list by the helper, reading it reps times in one
// process; negative when it could not.
double ListReadMs(const Config& config, int reps, std::string& entries) {
  const std::string command =
      "'" + config.Identify + "' load '" + SoftwareList + "' " + std::to_string(reps);
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  double ms = -1;
  char count[32] = "";
  if (std::fscanf(p, "%lf %31s", &ms, count) != 2) ms = -1;
  if (::pclose(p) != 0) ms = -1;
  entries = count;
  return ms;
}

void MeasureList(const Config& config, Report& report) {
  struct stat st {};
  if (::stat(SoftwareList, &st) != 0) {
    report.Skipped("Reading the MAME Super NES list", "not installed (apt install mame-data)");
    return;
  }
  std::vector<double> first;
  std::string entries;
  for (int i = 0; i < config.Reps(7); ++i) {
    const double ms = ListReadMs(config, 1, entries);
    if (ms < 0) {
      report.Failed("Reading the MAME Super NES list", "the helper could not read it");
      return;
    }
    first.push_back(ms);
  }
  const double again = ListReadMs(config, config.Reps(20), entries);
  const double m = Median(first);
  report.Add(Limited("Reading the MAME Super NES list (" + entries + " entries), first in a run",
                     Ms(m), "again in the same process " + Ms(again), "", "<= 5 ms", m,
                     ListGoalMs));
}

std::vector<std::string> ImagesIn(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "G%05d.SMC", i);
    names.push_back(name);
  }
  return names;
}

void MeasureInfo(const Config& config, Report& report, const std::string& label, int count, int kib,
                 double goal) {
  const std::string dir = config.DataDir + "/identify-" + std::to_string(count);
  const RunResult made =
      RunCommand({config.Identify, "images", dir, std::to_string(count), std::to_string(kib)});
  if (!made.Ok) {
    report.Failed(label, "cannot make the images: " + made.Error);
    return;
  }
  const std::vector<std::string> names = ImagesIn(count);
  std::vector<std::string> own{config.Program, "info", "--json", "--no-dat"};
  std::vector<std::string> withList{config.Program, "info", "--json", "--dat", SoftwareList};
  std::vector<std::string> floor{config.HashFloor};
  for (const std::string& n : names) {
    own.push_back(n);
    withList.push_back(n);
    floor.push_back(n);
  }
  struct stat st {};
  const bool list = ::stat(SoftwareList, &st) == 0;
  std::vector<double> a, b, c, peak;
  for (int rep = -1; rep < config.Reps(5); ++rep) {  // an untimed round: a warm cache for all
    const RunResult x = RunCommand(own, dir), y = RunCommand(floor, dir);
    const RunResult z = list ? RunCommand(withList, dir) : RunResult{true, 0, 0, {}};
    for (const RunResult* r : {&x, &y, &z})
      if (!r->Ok) {
        report.Failed(label, r->Error);
        return;
      }
    if (rep < 0) continue;
    a.push_back(x.WallMs);
    b.push_back(y.WallMs);
    c.push_back(z.WallMs);
    peak.push_back(static_cast<double>(x.MaxRssKiB));
  }
  const double m = Median(a), f = Median(b);
  report.Add(Limited(label + ", no database", Ms(m), "C floor " + Ms(f), Ratio(m, f),
                     "<= " + Fixed(goal, 2) + " x floor", m, goal * f));
  if (list)
    report.Add({label + ", with the MAME list",
                Ms(Median(c)),
                "C floor " + Ms(f),
                Ratio(Median(c), f),
                "",
                {},
                {}});
  report.Add({label + ", peak memory", MiB(Median(peak)), "", "", "", {}, {}});
}

}  // namespace

void MeasureIdentification(const Config& config, Report& report) {
  report.Section("Identification (start to exit)");
  MeasureList(config, report);
  MeasureInfo(config, report, "info --json, 10,000 images of 32 KiB", 10000, 32, SmallGoal);
  MeasureInfo(config, report, "info --json, 200 images of 4 MiB", 200, 4096, LargeGoal);
}

}  // namespace vornis::bench
