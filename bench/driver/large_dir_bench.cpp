// Large directories: time from start until the first full screen, against a file manager, a
// plain long listing and the floor (read, stat and sort, nothing else); and peak memory.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/dir_names.h"
#include "bench/driver/pty_probe.h"
#include "bench/driver/sections.h"
#include "bench/driver/spawn.h"
#include "bench/driver/stats.h"

namespace vornis::bench {

std::string LargeDir(const Config& config, int count) {
  return config.DataDir + "/dir-" + std::to_string(count);
}

namespace {

struct StartFigures {
  double Ms = 0;
  long PeakKiB = 0;
};

// Starts a program in the terminal and waits until `shown` holds; empty on failure.
template <typename Shown>
std::optional<StartFigures> TimeToScreen(const std::string& program, const std::string& dir,
                                         Shown shown, std::string& error) {
  const auto start = Clock::now();
  auto session = StartInPty(program, dir);
  if (!session->Started()) {
    error = session->Error();
    return std::nullopt;
  }
  if (!session->WaitFor(shown, std::chrono::seconds(30))) {
    error = program + " never showed its first screen";
    std::fprintf(stderr, "%s\n", e2e::Explain(*session, "the first screen").c_str());
    return std::nullopt;
  }
  StartFigures f;
  f.Ms = MsSince(start);
  f.PeakKiB = PeakKiB(session->Pid()).value_or(0);
  return f;
}

std::string Count(int n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

}  // namespace

void MeasureLargeDirectories(const Config& config, Report& report) {
  report.Section("Large directories: start until the first full screen");
  const std::string first = FileName(0);
  const auto vornisShown = [&](const e2e::TerminalScreen& s) { return MainScreenShown(s, first); };
  const auto nnnShown = [&](const e2e::TerminalScreen& s) { return ScreenHas(s, first); };
  std::map<int, double> peak;
  for (const int count : {1000, 10'000, 100'000}) {
    const std::string dir = LargeDir(config, count);
    std::vector<double> own, nnn, ls, floor, peaks;
    std::string error;
    // One untimed round first, so every program meets a warm cache.
    for (int rep = -1; rep < config.Reps(count == 100'000 ? 5 : 7) && error.empty(); ++rep) {
      const auto a = TimeToScreen(config.Program, dir, vornisShown, error);
      std::optional<StartFigures> b;
      if (!config.Nnn.empty() && a) b = TimeToScreen(config.Nnn, dir, nnnShown, error);
      const RunResult c = RunCommand({"ls", "-l", dir});
      const RunResult d = RunCommand({config.Floor, dir});
      if (!a || (!config.Nnn.empty() && !b)) break;
      if (!c.Ok || !d.Ok) {
        error = c.Ok ? d.Error : c.Error;
        break;
      }
      if (rep < 0) continue;
      own.push_back(a->Ms);
      peaks.push_back(static_cast<double>(a->PeakKiB));
      if (b) nnn.push_back(b->Ms);
      ls.push_back(c.WallMs);
      floor.push_back(d.WallMs);
    }
    const std::string label = Count(count) + " entries";
    if (!error.empty()) {
      report.Failed("First screen, " + label, error);
      continue;
    }
    const double m = Median(own);
    if (config.Nnn.empty()) {
      report.Failed("First screen, " + label + ", against nnn", "nnn is not installed");
    } else {
      const double n = Median(nnn);
      report.Add({"First screen, " + label, Ms(m), "nnn " + Ms(n), Ratio(m, n), "< 1.0 x nnn",
                  Check(m < n)});
    }
    const double f = Median(floor);
    report.Add({"First screen, " + label + ", against the floor", Ms(m), "floor " + Ms(f),
                Ratio(m, f), "<= 1.3 x floor", Check(m <= 1.3 * f)});
    const double l = Median(ls);
    report.Add({"First screen, " + label + ", against ls -l",
                Ms(m),
                "ls -l " + Ms(l),
                Ratio(m, l),
                "",
                {}});
    peak[count] = Median(peaks);
  }

  report.Section("Large directories: memory (VmHWM at the first screen)");
  if (peak.size() != 3) {
    report.Failed("Peak memory", "not every directory was listed");
    return;
  }
  report.Add({"Peak memory, 1,000 entries", MiB(peak[1000]), "", "", "", {}});
  report.Add({"Peak memory, 10,000 entries", MiB(peak[10'000]), "", "", "", {}});
  report.Add({"Peak memory, 100,000 entries", MiB(peak[100'000]), "", "", "< 16 MiB",
              Check(peak[100'000] < 16 * 1024)});
  // Bytes each further entry costs: the same from 1,000 to 10,000 as from 10,000 to 100,000
  // when memory grows linearly.
  const double upper = (peak[100'000] - peak[10'000]) * 1024 / 90'000;
  const double lower = (peak[10'000] - peak[1000]) * 1024 / 9'000;
  const bool linear = lower > 0 && upper / lower > 0.5 && upper / lower < 2.0;
  report.Add({"Growth per entry, 10,000 to 100,000", Fixed(upper, 0) + " B",
              "1,000 to 10,000: " + Fixed(lower, 0) + " B", Ratio(upper, lower),
              "close to linear (0.5-2 x)", Check(linear)});
}

}  // namespace vornis::bench
