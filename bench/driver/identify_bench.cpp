// Identification: reading the MAME Super NES list, and `info --json` (SHA-1 and all) over
// 10,000 small images, 200 large ones and one of 4 GiB, beside a C floor that does the same
// reads and sums (bench/hash_floor.c), and its peak memory against the same command on a
// tenth of the images.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/driver/room.h"
#include "bench/driver/sections.h"
#include "bench/driver/spawn.h"
#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

constexpr const char* SoftwareList = "/usr/share/games/mame/hash/snes.xml";
constexpr double ListGoalMs = 5.0;  // "a few milliseconds", as a run pays it: the first read
// x the floor, for every size: one open and one pass per file, the record written as it is made.
constexpr double InfoGoal = 1.10;
// Peak memory over the same command's on a tenth of the images: constant in the number of
// files, beyond the names on the command line themselves (their bytes, the pointer to each
// and the string the command line keeps of each). Against a tenth rather than one image, so
// that what fills once whatever the count (the output's buffer) is on both sides.
constexpr double MemoryPerNameBytes = 64;
// The peak of the same command moves by about this much from run to run (medians of a few),
// whatever the count: a record held for each file would be ten megabytes at 10,000.
constexpr double MemorySlackKiB = 128;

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

struct InfoCase {
  std::string Label;
  int Count = 0;
  int KiB = 0;
  int Reps = 5;
};

void MeasureInfo(const Config& config, Report& report, const InfoCase& c) {
  const std::string& label = c.Label;
  const std::string dir = config.DataDir + "/identify-" + std::to_string(c.Count);
  // The images are made once and kept; a case without room for them is left out.
  struct stat st {};
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(c.Count) * (static_cast<std::uint64_t>(c.KiB) * 1024 + 512);
  if (::stat((dir + "/.complete").c_str(), &st) != 0) {
    ::mkdir(config.DataDir.c_str(), 0755);
    if (const std::string noRoom = NoRoomFor(config.DataDir, bytes); !noRoom.empty()) {
      report.Skipped(label, noRoom);
      return;
    }
  }
  const RunResult made =
      RunCommand({config.Identify, "images", dir, std::to_string(c.Count), std::to_string(c.KiB)});
  if (!made.Ok) {
    report.Failed(label, "cannot make the images: " + made.Error);
    return;
  }
  const std::vector<std::string> names = ImagesIn(c.Count);
  std::vector<std::string> own{config.Program, "info", "--json", "--no-dat"};
  std::vector<std::string> withList{config.Program, "info", "--json", "--dat", SoftwareList};
  std::vector<std::string> floor{config.HashFloor};
  std::vector<std::string> floorNoStat{config.HashFloor, "--no-stat"};
  const int tenth = std::max(1, c.Count / 10);
  std::vector<std::string> fewer{config.Program, "info", "--json", "--no-dat"};
  fewer.insert(fewer.end(), names.begin(), names.begin() + tenth);
  for (const std::string& n : names) {
    own.push_back(n);
    withList.push_back(n);
    floor.push_back(n);
    floorNoStat.push_back(n);
  }
  const bool list = ::stat(SoftwareList, &st) == 0;
  std::vector<double> ownMs, floorMs, noStatMs, listMs, peak, peakFewer;
  for (int rep = -1; rep < config.Reps(c.Reps); ++rep) {  // an untimed round: a warm cache for all
    // The program and the floor take turns at going first, so neither always meets the other's
    // leftovers (a cache, a clock speed).
    RunResult x, y;
    if (rep % 2 == 0) {
      x = RunCommand(own, dir);
      y = RunCommand(floor, dir);
    } else {
      y = RunCommand(floor, dir);
      x = RunCommand(own, dir);
    }
    const RunResult z = list ? RunCommand(withList, dir) : RunResult{true, 0, 0, {}};
    const RunResult w = c.Count > 1 ? RunCommand(fewer, dir) : RunResult{true, 0, 0, {}};
    // What the look before each open costs, where there are many files to open.
    const RunResult v = c.Count > 1 ? RunCommand(floorNoStat, dir) : RunResult{true, 0, 0, {}};
    for (const RunResult* r : std::initializer_list<const RunResult*>{&x, &y, &z, &w, &v})
      if (!r->Ok) {
        report.Failed(label, r->Error);
        return;
      }
    if (rep < 0) continue;
    ownMs.push_back(x.WallMs);
    floorMs.push_back(y.WallMs);
    noStatMs.push_back(v.WallMs);
    listMs.push_back(z.WallMs);
    peak.push_back(static_cast<double>(x.MaxRssKiB));
    peakFewer.push_back(static_cast<double>(w.MaxRssKiB));
  }
  const double m = Median(ownMs), f = Median(floorMs);
  const std::string floorText =
      "C floor " + Ms(f) + (c.Count > 1 ? " (" + Ms(Median(noStatMs)) + " without the stat)" : "");
  report.Add(Limited(label + ", no database", Ms(m), floorText, Ratio(m, f),
                     "<= " + Fixed(InfoGoal, 2) + " x floor", m, InfoGoal * f));
  if (list)
    report.Add({label + ", with the MAME list",
                Ms(Median(listMs)),
                "C floor " + Ms(f),
                Ratio(Median(listMs), f),
                "",
                {},
                {}});
  const double p = Median(peak), pf = Median(peakFewer);
  if (c.Count > 1)
    report.Add(Limited(label + ", peak memory", MiB(p),
                       std::to_string(tenth) + " images " + MiB(pf), Ratio(p, pf),
                       "<= " + std::to_string(tenth) + " images + " + Fixed(MemoryPerNameBytes, 0) +
                           " B a name more (+ " + Fixed(MemorySlackKiB, 0) + " KiB)",
                       p, pf + MemoryPerNameBytes * (c.Count - tenth) / 1024 + MemorySlackKiB));
  else
    report.Add({label + ", peak memory", MiB(p), "", "", "", {}, {}});
}

// audit over the images MeasureInfo made, against the MAME list (none of them is in it: every
// file is hashed, the list read whole for its entries), beside the same floor: the reads and
// hashes the audit cannot do without.
void MeasureAudit(const Config& config, Report& report, int count) {
  const std::string label =
      "audit, " + std::to_string(count) + " images of 4 MiB, plain files, warm cache";
  const std::string dir = config.DataDir + "/identify-" + std::to_string(count);
  struct stat st {};
  if (::stat(SoftwareList, &st) != 0) {
    report.Skipped(label, "the MAME list is not installed (apt install mame-data)");
    return;
  }
  if (::stat((dir + "/.complete").c_str(), &st) != 0) {
    report.Skipped(label, "its images were not made");
    return;
  }
  const std::vector<std::string> names = ImagesIn(count);
  std::vector<std::string> own{config.Program, "audit", "-q", "--dat", SoftwareList};
  std::vector<std::string> floor{config.HashFloor};
  own.insert(own.end(), names.begin(), names.end());
  floor.insert(floor.end(), names.begin(), names.end());
  std::vector<double> ownMs, floorMs;
  for (int rep = -1; rep < config.Reps(5); ++rep) {
    RunResult x, y;
    if (rep % 2 == 0) {
      x = RunCommand(own, dir);
      y = RunCommand(floor, dir);
    } else {
      y = RunCommand(floor, dir);
      x = RunCommand(own, dir);
    }
    if (!x.Ok || !y.Ok) {
      report.Failed(label, !x.Ok ? x.Error : y.Error);
      return;
    }
    if (rep < 0) continue;
    ownMs.push_back(x.WallMs);
    floorMs.push_back(y.WallMs);
  }
  const double m = Median(ownMs), f = Median(floorMs);
  report.Add(Limited(label, Ms(m), "C floor " + Ms(f), Ratio(m, f),
                     "<= " + Fixed(InfoGoal, 2) + " x floor", m, InfoGoal * f));
}

}  // namespace

void MeasureIdentification(const Config& config, Report& report) {
  report.Section("Identification (start to exit)");
  MeasureList(config, report);
  MeasureInfo(config, report, {"info --json, 10,000 images of 32 KiB", 10000, 32, 7});
  MeasureInfo(config, report, {"info --json, 200 images of 4 MiB", 200, 4096, 5});
  MeasureAudit(config, report, 200);
  if (config.Quick)
    report.Skipped("info --json, one image of 4 GiB", "a quick run");
  else
    MeasureInfo(config, report, {"info --json, one image of 4 GiB", 1, 4 << 20, 5});
}

}  // namespace vornis::bench
