// Conversion through the full screen: C on a 64 MiB image, Alt+O in the dialog, until the
// re-read list shows the new file; beside cp + sync of the same file in the same folder.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/driver/convert_cases.h"
#include "bench/driver/pty_probe.h"
#include "bench/driver/sections.h"
#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

double ThroughScreen(const Config& config, const std::string& dir, const Case& c,
                     std::string& error) {
  ::unlink((dir + "/" + c.Target).c_str());
  ::sync();
  auto session = StartInPty(config.Program, dir);
  if (!session->Started()) {
    error = session->Error();
    return -1;
  }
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
  if (!session->WaitFor([&](const auto& s) { return ScreenHas(s, "Convert: " + c.Source); })) {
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

void MeasureConversionOnScreen(const Config& config, Report& report) {
  report.Section("Conversion through the full screen (C, Alt+O, until the new file is listed)");
  const Case c = CasesOf(64).front();
  const std::string dir = config.DataDir + "/convert/screen";
  ::mkdir((config.DataDir + "/convert").c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  if (!MakeImage(dir + "/" + c.Source, c)) {
    report.Failed(Describe(c), "cannot write the image");
    return;
  }
  std::vector<double> own, cpSync;
  std::string error;
  const std::string copy = dir + "/cp-copy";
  for (int rep = 0; rep < config.Reps(3) && error.empty(); ++rep) {
    const double ms = ThroughScreen(config, dir, c, error);
    ::unlink(copy.c_str());
    ::sync();
    const RunResult b = RunCommand({"cp", dir + "/" + c.Source, copy});
    const RunResult d = RunCommand({"sync", copy});
    ::unlink(copy.c_str());
    if (ms < 0) break;
    if (!b.Ok || !d.Ok) {
      error = b.Ok ? d.Error : b.Error;
      break;
    }
    own.push_back(ms);
    cpSync.push_back(b.WallMs + d.WallMs);
  }
  ::unlink((dir + "/" + c.Target).c_str());
  if (!error.empty()) {
    report.Failed(Describe(c) + ", through the screen", error);
    return;
  }
  const double m = Median(own), s = Median(cpSync);
  report.Add(
      {Describe(c) + ", through the screen", Ms(m), "cp + sync " + Ms(s), Ratio(m, s), "", {}, {}});
}

}  // namespace vornis::bench
