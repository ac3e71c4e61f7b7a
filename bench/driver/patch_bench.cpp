// Patching: `vornis patch` applying a BPS and an IPS to a 6 MiB image, on the disk and on a
// tmpfs, beside a C floor that reads both files and writes the result durably
// (bench/patch_floor.c): all a patcher must do but the patching.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "bench/driver/sections.h"
#include "bench/driver/spawn.h"
#include "bench/driver/stats.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::bench {
namespace {

constexpr double PatchGoal = 1.20;  // x the floor

// A translation of the image: text changed all through it, a table moved, the checksum left.
std::vector<std::uint8_t> Modified(std::vector<std::uint8_t> image) {
  for (std::size_t at = 0x8000; at + 64 < image.size(); at += 0x3001)
    for (std::size_t i = 0; i < 48; ++i) image[at + i] = static_cast<std::uint8_t>('A' + i % 26);
  std::copy(image.begin() + 0x100000, image.begin() + 0x140000, image.begin() + 0x400000);
  return image;
}

bool Prepare(const Config& config, const std::string& dir, std::string& error) {
  ::mkdir(config.DataDir.c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  struct stat st {};
  if (::stat((dir + "/.complete").c_str(), &st) == 0) return true;
  const std::vector<std::uint8_t> image =
      mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 48, false));
  if (!mkimage::WriteFile(dir + "/game.sfc", image) ||
      !mkimage::WriteFile(dir + "/modified.sfc", Modified(image))) {
    error = "cannot write the images";
    return false;
  }
  for (const char* kind : {"bps", "ips"}) {
    const RunResult made =
        RunCommand({config.Program, "patch", std::string("--make-") + kind, "game.sfc",
                    "modified.sfc", "-o", std::string("fix.") + kind, "--force"},
                   dir);
    if (!made.Ok) {
      error = "cannot make the " + std::string(kind) + ": " + made.Error;
      return false;
    }
  }
  return mkimage::WriteFile(dir + "/.complete", {});
}

double MedianMs(const std::vector<std::string>& argv, const std::string& dir, int reps,
                std::string& error) {
  std::vector<double> ms;
  for (int i = 0; i < reps; ++i) {
    const RunResult r = RunCommand(argv, dir, true);
    if (!r.Ok) {
      error = r.Error.empty() ? "it failed" : r.Error;
      return -1;
    }
    ms.push_back(r.WallMs);
  }
  return Median(ms);
}

void MeasureIn(const Config& config, Report& report, const std::string& dir, const char* where) {
  std::string error;
  for (const char* kind : {"BPS", "IPS"}) {
    const std::string label =
        std::string("vornis patch, a ") + kind + " on a 6 MiB image, " + where;
    if (!Prepare(config, dir, error)) {
      report.Failed(label, error);
      return;
    }
    const std::string patch = std::string(kind) == "BPS" ? "fix.bps" : "fix.ips";
    const int reps = config.Reps(9);
    const double own = MedianMs(
        {config.Program, "patch", "--no-dat", "--force", "-o", "out.sfc", "game.sfc", patch}, dir,
        reps, error);
    const double floor =
        own < 0 ? -1
                : MedianMs({config.PatchFloor, "game.sfc", patch, "floor.sfc"}, dir, reps, error);
    if (own < 0 || floor < 0) {
      report.Failed(label, error);
      continue;
    }
    report.Add(Limited(label, Ms(own), "floor " + Ms(floor), Ratio(own, floor),
                       "<= 1.2 x the floor", own / floor, PatchGoal));
  }
}

}  // namespace

void MeasurePatching(const Config& config, Report& report) {
  report.Section("Patching");
  if (config.PatchFloor.empty()) {
    report.Skipped("vornis patch", "no floor given (--patch-floor)");
    return;
  }
  MeasureIn(config, report, config.DataDir + "/patch", "on the disk");
  if (!config.TmpfsDir.empty())
    MeasureIn(config, report, config.TmpfsDir + "/patch", "on tmpfs");
  else
    report.Skipped("vornis patch on tmpfs", "no tmpfs");
}

}  // namespace vornis::bench
