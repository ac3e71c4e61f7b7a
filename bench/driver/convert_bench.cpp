// Conversion: 64 MiB, 1 GiB and 4 GiB images, headered to headerless, back, and headerless to
// headerless, on the disk of the build and on tmpfs, each timed from start to exit beside cp of
// the same file to the same place, and beside cp followed by `sync FILE` (the program flushes
// its copy to the disk before it renames it into place, so on a disk that is the like-for-like
// reference; on tmpfs there is nothing to flush, and cp is). On the disk every case runs with
// a warm cache (the source read in an untimed round first) and a cold one (the page cache
// dropped before each command). Then whether the file systems share blocks (reflink), a batch
// of many small images beside a C floor, and the conversion through the full screen.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/driver/convert_cases.h"
#include "bench/driver/room.h"
#include "bench/driver/sections.h"
#include "bench/driver/spawn.h"
#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

constexpr double DiskGoal = 1.0;   // x cp + sync
constexpr double TmpfsGoal = 1.0;  // x cp

struct Place {
  std::string Label;  // "on disk", "on tmpfs"
  std::string Dir;
  bool Tmpfs;
};

struct CaseFigures {
  std::vector<double> Own, Cp, CpSync, Peak, CpPeak;
};

// Runs one case: an untimed round first (the source in the cache, the copy checked), then the
// reps. Every timed command starts with nothing left to write back from the one before, and
// with a cold cache when cold. At most the source and one copy stand at once.
std::string RunCase(const Config& config, const Converter& converter, const std::string& dir,
                    const Case& c, int reps, bool cold, CaseFigures& f) {
  const std::string target = dir + "/" + c.Target;
  const std::string copy = dir + "/cp-" + c.Source;
  const auto settle = [&](std::string& why) {
    ::sync();
    return !cold || DropCaches(why);
  };
  std::string why;
  for (int rep = -1; rep < reps; ++rep) {
    ::unlink(target.c_str());
    ::unlink(copy.c_str());
    if (!settle(why)) return why;
    const RunResult a = RunConversion(config, converter, dir, c);
    // The untimed round checks the copy: the image's bytes, the copier header taken off or put on.
    if (rep < 0 && a.Ok) {
      const RunResult same =
          RunCommand({"cmp", "-s", "-i", CmpSkip(c), dir + "/" + c.Source, target});
      if (!same.Ok) return "the converted file's image differs from the source's";
    }
    ::unlink(target.c_str());
    if (!settle(why)) return why;
    const RunResult b = RunCommand({"cp", dir + "/" + c.Source, copy});
    ::unlink(copy.c_str());
    if (!settle(why)) return why;
    const RunResult d = RunCommand({"cp", dir + "/" + c.Source, copy});
    const RunResult e = RunCommand({"sync", copy});
    ::unlink(copy.c_str());
    for (const RunResult* r : {&a, &b, &d, &e}) {
      if (!r->Ok) return r->Error;
    }
    if (rep < 0) continue;
    f.Own.push_back(a.WallMs);
    f.Cp.push_back(b.WallMs);
    f.CpSync.push_back(d.WallMs + e.WallMs);
    f.Peak.push_back(static_cast<double>(a.MaxRssKiB));
    f.CpPeak.push_back(static_cast<double>(b.MaxRssKiB));
  }
  return {};
}

int RepsFor(const Config& config, int miBytes, bool cold) {
  if (miBytes >= 4096) return config.Reps(3);
  if (miBytes >= 1024) return config.Reps(cold ? 3 : 5);
  return config.Reps(cold ? 5 : 7);
}

void MeasurePlace(const Config& config, const Converter& converter, const Place& place,
                  Report& report) {
  report.Section("Conversion " + place.Label + " (" + converter.Label + ", start to exit)");
  ::mkdir(place.Dir.c_str(), 0755);
  std::string noCold;
  if (place.Tmpfs) {
    noCold = "tmpfs has no cold cache: its files are the cache";
  } else {
    DropCaches(noCold);
  }
  if (!noCold.empty()) report.Skipped("Cold-cache cases " + place.Label, noCold);
  for (const int size : {64, 1024, 4096}) {
    const std::string sizeLabel = SizeLabel(size);
    if (size >= 1024 && config.Quick) {
      report.Skipped(sizeLabel + " " + place.Label, "not in a quick run");
      continue;
    }
    // The source and one copy stand at once, one case after another.
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) << 20;
    const std::string noRoom = NoRoomFor(place.Dir, 2 * bytes);
    if (!noRoom.empty()) {
      report.Skipped(sizeLabel + " " + place.Label, noRoom);
      continue;
    }
    std::vector<double> peaks;
    std::string made;  // the source on hand
    for (const Case& c : CasesOf(size)) {
      const std::string source = place.Dir + "/" + c.Source;
      if (made != c.Source && !made.empty()) ::unlink((place.Dir + "/" + made).c_str());
      made = c.Source;
      if (!MakeImage(source, c)) {
        report.Failed(Describe(c) + ", " + place.Label, "cannot write " + source);
        continue;
      }
      for (const bool cold : {false, true}) {
        if (cold && !noCold.empty()) continue;
        const std::string what = Describe(c) + ", " + place.Label + (cold ? ", cold cache" : "");
        CaseFigures f;
        const std::string error =
            RunCase(config, converter, place.Dir, c, RepsFor(config, size, cold), cold, f);
        if (!error.empty()) {
          report.Failed(what, error);
          continue;
        }
        const double m = Median(f.Own), r = Median(f.Cp), s = Median(f.CpSync);
        const std::string refs = "cp + sync " + Ms(s) + "; cp " + Ms(r);
        if (place.Tmpfs)
          report.Add(
              Limited(what, Ms(m), refs, Ratio(m, r) + " cp", "<= 1.0 x cp", m, TmpfsGoal * r));
        else
          report.Add(Limited(what, Ms(m), refs, Ratio(m, s) + " cp + sync", "<= 1.0 x cp + sync", m,
                             DiskGoal * s));
        if (!cold && !c.KeepsLayout) {
          peaks.push_back(Median(f.Peak));
          peaks.push_back(Median(f.CpPeak));
        }
      }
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

// Whether dir's file system shares a file's blocks with a copy (FICLONE), as a conversion that
// keeps the layout asks it to: "yes", or why not.
std::string Reflink(const std::string& dir) {
  const std::string a = dir + "/reflink-try.a", b = dir + "/reflink-try.b";
  std::string answer;
  const int in = ::open(a.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int out = ::open(b.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::vector<char> block(65536, 'x');
  if (in < 0 || out < 0 || ::write(in, block.data(), block.size()) != 65536 || ::fsync(in) != 0)
    answer = std::string("could not try: ") + std::strerror(errno);
  else if (::ioctl(out, FICLONE, in) == 0)
    answer = "yes";
  else
    answer = std::string("no (") + std::strerror(errno) + ")";
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  ::unlink(a.c_str());
  ::unlink(b.c_str());
  return answer;
}

std::string FileSystemOf(const std::string& dir) {
  struct statfs fs {};
  if (::statfs(dir.c_str(), &fs) != 0) return "?";
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:
      return "ext4";
    case 0x01021994:
      return "tmpfs";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(fs.f_type));
      return hex;
    }
  }
}

}  // namespace

void MeasureConversion(const Config& config, Report& report) {
  const Converter converter = FindConverter(config);
  const std::string diskDir = config.DataDir + "/convert";
  MeasurePlace(config, converter, {"on disk", diskDir, false}, report);
  const bool tmpfs = !config.TmpfsDir.empty() && OnTmpfs(config.TmpfsDir);
  if (!tmpfs) {
    report.Section("Conversion on tmpfs");
    report.Skipped("64 MiB to 4 GiB on tmpfs", "no tmpfs found (give one with --tmpfs DIR)");
  } else {
    MeasurePlace(config, converter, {"on tmpfs", config.TmpfsDir, true}, report);
  }
  // A conversion that keeps the layout asks the file system to share the blocks first.
  report.Section("Block sharing (FICLONE) for the conversions that keep the layout");
  for (const std::string& dir :
       tmpfs ? std::vector{diskDir, config.TmpfsDir} : std::vector{diskDir})
    report.Add(
        {"Reflink on " + FileSystemOf(dir) + " (" + dir + ")", Reflink(dir), "", "", "", {}, {}});
  MeasureConversionBatch(config, converter, report);
  MeasureConversionOnScreen(config, report);
}

}  // namespace vornis::bench
