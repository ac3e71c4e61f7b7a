// Conversion: 64 MiB and 1 GiB images, headered to headerless and back, on the disk of the build
// and on tmpfs, each timed from start to exit beside cp of the same file to the same place, and
// beside cp followed by `sync FILE` (the program flushes its copy to the disk before it renames
// it into place, so that is the like-for-like reference).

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

namespace vornis::bench {
namespace {

constexpr double DiskGoal = 1.0;    // x cp + sync
constexpr double TmpfsGoal = 1.15;  // x cp

struct Place {
  std::string Label;  // "on disk", "on tmpfs"
  std::string Dir;
  bool Tmpfs;
};

struct CaseFigures {
  std::vector<double> Own, Cp, CpSync, Peak, CpPeak;
};

// Runs one case: an untimed round first (the source in the cache), then the reps. Every timed
// command starts with nothing left to write back from the one before.
std::string RunCase(const Config& config, const Converter& converter, const std::string& dir,
                    const Case& c, int reps, CaseFigures& f) {
  const std::string target = dir + "/" + c.Target;
  const std::string copy = dir + "/cp-" + c.Source;
  for (int rep = -1; rep < reps; ++rep) {
    ::unlink(target.c_str());
    ::unlink(copy.c_str());
    ::sync();
    const RunResult a = RunConversion(config, converter, dir, c);
    // The untimed round checks the copy: the image's bytes, the copier header taken off or put on.
    if (rep < 0 && a.Ok) {
      const std::string skip = c.Headered ? "512:0" : "0:512";
      const RunResult same = RunCommand({"cmp", "-s", "-i", skip, dir + "/" + c.Source, target});
      if (!same.Ok) return "the converted file's image differs from the source's";
    }
    ::sync();
    const RunResult b = RunCommand({"cp", dir + "/" + c.Source, copy});
    ::unlink(copy.c_str());
    ::sync();
    const RunResult d = RunCommand({"cp", dir + "/" + c.Source, copy});
    const RunResult e = RunCommand({"sync", copy});
    ::unlink(copy.c_str());
    for (const RunResult* r : {&a, &b, &d, &e}) {
      if (!r->Ok) {
        ::unlink(target.c_str());
        return r->Error;
      }
    }
    if (rep < 0) continue;
    f.Own.push_back(a.WallMs);
    f.Cp.push_back(b.WallMs);
    f.CpSync.push_back(d.WallMs + e.WallMs);
    f.Peak.push_back(static_cast<double>(a.MaxRssKiB));
    f.CpPeak.push_back(static_cast<double>(b.MaxRssKiB));
  }
  ::unlink(target.c_str());
  ::unlink(copy.c_str());
  return {};
}

void MeasurePlace(const Config& config, const Converter& converter, const Place& place,
                  Report& report) {
  report.Section("Conversion " + place.Label + " (" + converter.Label + ", start to exit)");
  ::mkdir(place.Dir.c_str(), 0755);
  for (const int size : {64, 1024}) {
    const std::string sizeLabel = size >= 1024 ? "1 GiB" : std::to_string(size) + " MiB";
    if (size >= 1024 && config.Quick) {
      report.Skipped(sizeLabel + " " + place.Label, "not in a quick run");
      continue;
    }
    // Both sources, the converted file and the copy stand at once.
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) << 20;
    const std::string noRoom = NoRoomFor(place.Dir, 4 * bytes);
    if (!noRoom.empty()) {
      report.Skipped(sizeLabel + " " + place.Label, noRoom);
      continue;
    }
    std::vector<double> peaks;
    for (const Case& c : CasesOf(size)) {
      const std::string what = Describe(c) + ", " + place.Label;
      if (!MakeImage(place.Dir + "/" + c.Source, c)) {
        report.Failed(what, "cannot write " + place.Dir + "/" + c.Source);
        continue;
      }
      CaseFigures f;
      const std::string error =
          RunCase(config, converter, place.Dir, c, config.Reps(size >= 1024 ? 3 : 5), f);
      if (!error.empty()) {
        report.Failed(what, error);
        continue;
      }
      const double m = Median(f.Own), r = Median(f.Cp), s = Median(f.CpSync);
      const std::string refs = "cp + sync " + Ms(s) + "; cp " + Ms(r);
      if (place.Tmpfs)
        report.Add(
            Limited(what, Ms(m), refs, Ratio(m, r) + " cp", "<= 1.15 x cp", m, TmpfsGoal * r));
      else
        report.Add(Limited(what, Ms(m), refs, Ratio(m, s) + " cp + sync", "<= 1.0 x cp + sync", m,
                           DiskGoal * s));
      peaks.push_back(Median(f.Peak));
      peaks.push_back(Median(f.CpPeak));
    }
    if (peaks.size() == 4)
      report.Add({"Peak memory, " + sizeLabel + " " + place.Label + " (each way)",
                  MiB(peaks[0]) + " / " + MiB(peaks[2]),
                  "cp " + MiB(peaks[1]) + " / " + MiB(peaks[3]),
                  "",
                  "",
                  {},
                  {}});
    // Big images do not stay behind: the disk is shared and tmpfs is memory.
    if (size >= 1024 || place.Tmpfs)
      for (const Case& c : CasesOf(size)) ::unlink((place.Dir + "/" + c.Source).c_str());
  }
}

}  // namespace

void MeasureConversion(const Config& config, Report& report) {
  const Converter converter = FindConverter(config);
  MeasurePlace(config, converter, {"on disk", config.DataDir + "/convert", false}, report);
  if (config.TmpfsDir.empty() || !OnTmpfs(config.TmpfsDir)) {
    report.Section("Conversion on tmpfs");
    report.Skipped("64 MiB and 1 GiB on tmpfs", "no tmpfs found (give one with --tmpfs DIR)");
  } else {
    MeasurePlace(config, converter, {"on tmpfs", config.TmpfsDir, true}, report);
  }
  MeasureConversionOnScreen(config, report);
}

}  // namespace vornis::bench
