// Conversion through the full screen: C on a 64 MiB and a 1 GiB image, headered and headerless,
// Alt+O in the dialog, until the re-read list shows the new file; beside the command line's
// conversion of the same file in the same folder (and cp + sync, for scale).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/driver/convert_cases.h"
#include "bench/driver/pty_probe.h"
#include "bench/driver/room.h"
#include "bench/driver/sections.h"
#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

double ThroughScreen(const Config& config, const std::string& dir, const Case& c,
                     std::string& error) {
  ::unlink((dir + "/" + c.Target).c_str());
  ::sync();
  auto session = StartOnMainScreen(config.Program, dir, c.Source, error);
  if (session == nullptr) return -1;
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
  report.Section(
      "Conversion through the full screen (C, Alt+O, until the new file is listed), beside "
      "vornis convert");
  const std::string dir = config.DataDir + "/convert/screen";
  ::mkdir((config.DataDir + "/convert").c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  const Converter converter = FindConverter(config);
  for (const int size : {64, 1024}) {
    for (const bool strip : {true, false}) {
      // Headered to headerless, then back: the dialog's own choice of target for each.
      const Case c = CasesOf(size)[strip ? 0 : 1];
      if (size >= 1024 && config.Quick) {
        report.Skipped(Describe(c) + ", through the screen", "not in a quick run");
        continue;
      }
      const std::string noRoom = NoRoomFor(dir, 3 * (static_cast<std::uint64_t>(size) << 20));
      if (!noRoom.empty()) {
        report.Skipped(Describe(c) + ", through the screen", noRoom);
        continue;
      }
      if (!MakeImage(dir + "/" + c.Source, c)) {
        report.Failed(Describe(c), "cannot write the image");
        continue;
      }
      std::vector<double> own, line, cpSync;
      std::string error;
      const std::string copy = dir + "/cp-copy";
      // One untimed round, so both meet the source in the cache.
      for (int rep = -1; rep < config.Reps(5) && error.empty(); ++rep) {
        const double ms = ThroughScreen(config, dir, c, error);
        if (ms < 0) break;
        ::unlink((dir + "/" + c.Target).c_str());
        ::sync();
        const RunResult a = RunConversion(config, converter, dir, c);
        ::unlink(copy.c_str());
        ::sync();
        const RunResult b = RunCommand({"cp", dir + "/" + c.Source, copy});
        const RunResult d = RunCommand({"sync", copy});
        ::unlink(copy.c_str());
        if (!a.Ok || !b.Ok || !d.Ok) {
          error = !a.Ok ? a.Error : b.Ok ? d.Error : b.Error;
          break;
        }
        if (rep < 0) continue;
        own.push_back(ms);
        line.push_back(a.WallMs);
        cpSync.push_back(b.WallMs + d.WallMs);
      }
      ::unlink((dir + "/" + c.Target).c_str());
      // One image in the folder at a time: the highlight finds it with one Right.
      ::unlink((dir + "/" + c.Source).c_str());
      if (!error.empty()) {
        report.Failed(Describe(c) + ", through the screen", error);
        continue;
      }
      const double m = Median(own), l = Median(line), s = Median(cpSync);
      report.Add(Limited(Describe(c) + ", through the screen", Ms(m),
                         converter.Label + " " + Ms(l) + "; cp + sync " + Ms(s), Ratio(m, l),
                         "<= 1.1 x " + converter.Label, m, 1.1 * l));
    }
  }
}

}  // namespace vornis::bench
