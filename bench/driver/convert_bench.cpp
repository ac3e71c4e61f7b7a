// Conversion: 8 MiB and 64 MiB images, headered to headerless and back, through the converter
// against cp of the same file on the same disk; and once through the real program.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/driver/pty_probe.h"
#include "bench/driver/sections.h"
#include "bench/driver/spawn.h"
#include "bench/driver/stats.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::bench {
namespace {

struct Case {
  int MiBytes;
  bool Headered;
  std::string Source;  // name in the conversion folder
  std::string Target;  // what the converter writes
  const char* To;      // the converter's name of the target layout
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const int size : {8, 64}) {
    const std::string n = std::to_string(size);
    cases.push_back({size, true, "h" + n + ".smc", "h" + n + ".mgd", "mgd"});
    cases.push_back({size, false, "b" + n + ".mgd", "b" + n + ".smc", "smc"});
  }
  return cases;
}

bool MakeImage(const std::string& path, int miBytes, bool headered) {
  const mkimage::ImageRecipe recipe = mkimage::ImageOfMbit(miBytes * 8, headered);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_size == recipe.Size) return true;
  return mkimage::WriteImage(path, recipe);
}

std::string Describe(const Case& c) {
  return std::to_string(c.MiBytes) + " MiB " +
         (c.Headered ? "headered to headerless" : "headerless to headered");
}

// C on the image, Alt+O in the dialog, until the re-read list shows the converted file.
double ThroughProgram(const Config& config, const std::string& dir, const Case& c,
                      std::string& error) {
  ::unlink((dir + "/" + c.Target).c_str());
  auto session = StartInPty(config.Program, dir);
  if (!session->Started()) {
    error = session->Error();
    return -1;
  }
  const auto listed = [&](const std::string& name) {
    return [name](const e2e::TerminalScreen& s) { return ScreenHas(s, name); };
  };
  if (!session->WaitFor([&](const auto& s) { return MainScreenShown(s, c.Source); })) {
    error = "the main screen never showed";
    return -1;
  }
  session->Press(e2e::Key::Right);
  if (!session->WaitFor([&](const auto& s) {
        return s.RowText(MessageRow).find(c.Source) != std::string::npos;
      })) {
    error = "the highlight did not reach the image";
    return -1;
  }
  session->Type("c");
  if (!session->WaitFor(listed("Convert: " + c.Source))) {
    error = "the conversion dialog did not open";
    return -1;
  }
  const auto start = Clock::now();
  session->Alt('o');
  if (!session->WaitFor([&](const auto& s) { return MainScreenShown(s, c.Target); },
                        std::chrono::seconds(60))) {
    error = "the converted file was not listed";
    return -1;
  }
  return MsSince(start);
}

}  // namespace

void MeasureConversion(const Config& config, Report& report) {
  report.Section("Conversion (the converter without a terminal, against cp)");
  const std::string dir = config.DataDir + "/convert";
  ::mkdir(dir.c_str(), 0755);
  const std::vector<Case> cases = Cases();
  for (const Case& c : cases) {
    if (!MakeImage(dir + "/" + c.Source, c.MiBytes, c.Headered)) {
      report.Failed("Conversion", "cannot write " + dir + "/" + c.Source);
      return;
    }
  }
  std::vector<double> rss(cases.size());
  std::vector<double> cpRss(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string target = dir + "/" + c.Target;
    const std::string copy = dir + "/cp-" + c.Source;
    std::vector<double> own, cp, cpSync, peaks, cpPeaks;
    std::string error;
    for (int rep = -1; rep < config.Reps(5) && error.empty(); ++rep) {
      ::unlink(target.c_str());
      ::unlink(copy.c_str());
      const RunResult a = RunCommand({config.Converter, dir, c.Source, c.To});
      const RunResult b = RunCommand({"cp", dir + "/" + c.Source, copy});
      ::unlink(copy.c_str());
      const RunResult d = RunCommand({"cp", dir + "/" + c.Source, copy});
      const RunResult e = RunCommand({"sync", copy});
      if (!a.Ok || !b.Ok || !d.Ok || !e.Ok) {
        error = !a.Ok ? a.Error : !b.Ok ? b.Error : !d.Ok ? d.Error : e.Error;
        break;
      }
      if (rep < 0) continue;
      own.push_back(a.WallMs);
      cp.push_back(b.WallMs);
      cpSync.push_back(d.WallMs + e.WallMs);
      peaks.push_back(static_cast<double>(a.MaxRssKiB));
      cpPeaks.push_back(static_cast<double>(b.MaxRssKiB));
    }
    ::unlink(target.c_str());
    ::unlink(copy.c_str());
    if (!error.empty()) {
      report.Failed(Describe(c), error);
      continue;
    }
    const double m = Median(own), r = Median(cp), s = Median(cpSync);
    report.Add({Describe(c), Ms(m), "cp " + Ms(r) + "; cp and sync " + Ms(s), Ratio(m, r),
                "<= 1.5 x cp", Check(m <= 1.5 * r)});
    rss[i] = Median(peaks);
    cpRss[i] = Median(cpPeaks);
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const double small = rss[i], large = rss[i + 2];
    if (small <= 0 || large <= 0) continue;
    report.Add(
        {"Peak memory, 8 and 64 MiB " + std::string(cases[i].Headered ? "headered" : "headerless"),
         MiB(small) + " / " + MiB(large), "cp " + MiB(cpRss[i]) + " / " + MiB(cpRss[i + 2]),
         Ratio(large, small), "flat (within 0.5 MiB)", Check(large - small < 512)});
  }

  report.Section("Conversion through the program (C, Alt+O, until the new file is listed)");
  for (const std::size_t i : {std::size_t{0}, std::size_t{2}}) {
    const Case& c = cases[i];
    const std::string uiDir = dir + "/ui-" + std::to_string(c.MiBytes);
    ::mkdir(uiDir.c_str(), 0755);
    if (!MakeImage(uiDir + "/" + c.Source, c.MiBytes, c.Headered)) {
      report.Failed(Describe(c), "cannot write the image");
      continue;
    }
    std::vector<double> own, cp;
    std::string error;
    const std::string copy = uiDir + "/cp-copy";
    for (int rep = 0; rep < config.Reps(3) && error.empty(); ++rep) {
      const double ms = ThroughProgram(config, uiDir, c, error);
      ::unlink(copy.c_str());
      const RunResult b = RunCommand({"cp", uiDir + "/" + c.Source, copy});
      ::unlink(copy.c_str());
      if (ms < 0) break;
      own.push_back(ms);
      cp.push_back(b.WallMs);
    }
    ::unlink((uiDir + "/" + c.Target).c_str());
    if (!error.empty()) {
      report.Failed(Describe(c) + ", through the program", error);
      continue;
    }
    const double m = Median(own), r = Median(cp);
    report.Add({Describe(c) + ", through the program", Ms(m), "cp " + Ms(r), Ratio(m, r),
                "<= 1.5 x cp", Check(m <= 1.5 * r)});
  }
}

}  // namespace vornis::bench
