// Large directories: time from start until the first complete screen, beside nnn timed the same
// way in the same terminal, a plain long listing and the two floors (read, stat every entry and
// sort; read with the directory's file types, sort and stat only the first page); and peak memory.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/dir_names.h"
#include "bench/driver/first_screen.h"
#include "bench/driver/pty_probe.h"
#include "bench/driver/sections.h"
#include "bench/driver/spawn.h"
#include "bench/driver/stats.h"

namespace vornis::bench {

std::string LargeDir(const Config& config, int count) {
  return config.DataDir + "/dir-" + std::to_string(count);
}

std::string Count(int n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

namespace {

constexpr int Million = 1'000'000;
// Entries of a first page: what the lazy floor stats after sorting.
constexpr const char* ShownEntries = "90";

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
  if (!session->WaitFor(shown, std::chrono::seconds(60))) {
    error = program + " never showed its first screen";
    std::fprintf(stderr, "%s\n", e2e::Explain(*session, "the first screen").c_str());
    return std::nullopt;
  }
  StartFigures f;
  f.Ms = MsSince(start);
  f.PeakKiB = PeakKiB(session->Pid()).value_or(0);
  return f;
}

struct DirFigures {
  std::vector<double> Own, OwnPeak, Nnn, NnnPeak, Ls, Floor, Lazy;
};

// One directory: an untimed round first, so every program meets a warm cache, then the reps.
std::string MeasureDir(const Config& config, int count, int reps, DirFigures& f) {
  const std::string dir = LargeDir(config, count);
  const auto vornisShown = [](const e2e::TerminalScreen& s) { return VornisFirstScreen(s); };
  const auto nnnShown = [count](const e2e::TerminalScreen& s) { return NnnFirstScreen(s, count); };
  // A long listing of a million entries takes as long as everything else together; it says
  // nothing the smaller ones do not.
  const bool withLs = count < Million;
  std::string error;
  for (int rep = -1; rep < reps; ++rep) {
    const auto a = TimeToScreen(config.Program, dir, vornisShown, error);
    if (!a) return error;
    std::optional<StartFigures> b;
    if (!config.Nnn.empty()) {
      b = TimeToScreen(config.Nnn, dir, nnnShown, error);
      if (!b) return error;
    }
    const RunResult c = withLs ? RunCommand({"ls", "-l", dir}) : RunResult{true, 0, 0, {}};
    const RunResult d = RunCommand({config.Floor, dir});
    const RunResult e = RunCommand({config.Floor, "--lazy", ShownEntries, dir});
    for (const RunResult* r : {&c, &d, &e})
      if (!r->Ok) return r->Error;
    if (rep < 0) continue;
    f.Own.push_back(a->Ms);
    f.OwnPeak.push_back(static_cast<double>(a->PeakKiB));
    if (b) {
      f.Nnn.push_back(b->Ms);
      f.NnnPeak.push_back(static_cast<double>(b->PeakKiB));
    }
    if (withLs) f.Ls.push_back(c.WallMs);
    f.Floor.push_back(d.WallMs);
    f.Lazy.push_back(e.WallMs);
  }
  return {};
}

// The goal against nnn for a directory size, as a factor; 0 for none.
double NnnGoal(int count) {
  return count == 100'000 ? 0.25 : count == Million ? 0.15 : 0;
}

}  // namespace

void MeasureLargeDirectories(const Config& config, Report& report) {
  report.Section("Large directories: start until the first complete screen");
  std::map<int, double> peak;
  for (const int count : {1000, 10'000, 100'000, Million}) {
    const std::string label = Count(count) + " entries";
    if (count == Million && config.Quick) {
      report.Skipped("First screen, " + label, "not in a quick run");
      continue;
    }
    DirFigures f;
    const std::string error = MeasureDir(config, count,
                                         config.Reps(count == Million   ? 3
                                                     : count == 100'000 ? 5
                                                                        : 7),
                                         f);
    if (!error.empty()) {
      report.Failed("First screen, " + label, error);
      continue;
    }
    const double m = Median(f.Own);
    const double goal = NnnGoal(count);
    if (config.Nnn.empty()) {
      report.Failed("First screen, " + label + ", against nnn", "nnn is not installed");
    } else {
      const double n = Median(f.Nnn);
      const std::string goalText = goal > 0 ? "<= " + Fixed(goal, 2) + " x nnn" : "";
      Row row = goal > 0
                    ? Limited("First screen, " + label, Ms(m), "nnn " + Ms(n), Ratio(m, n),
                              goalText, m, goal * n)
                    : Row{"First screen, " + label, Ms(m), "nnn " + Ms(n), Ratio(m, n), "", {}, {}};
      report.Add(row);
    }
    const double fl = Median(f.Floor), lz = Median(f.Lazy);
    report.Add({"First screen, " + label + ", against the floors",
                Ms(m),
                "stat all " + Ms(fl) + "; stat the first page " + Ms(lz),
                Ratio(m, fl),
                "",
                {},
                {}});
    if (!f.Ls.empty()) {
      const double l = Median(f.Ls);
      report.Add({"First screen, " + label + ", against ls -l",
                  Ms(m),
                  "ls -l " + Ms(l),
                  Ratio(m, l),
                  "",
                  {},
                  {}});
    }
    peak[count] = Median(f.OwnPeak);
    const std::string nnnPeak = f.NnnPeak.empty() ? "" : "nnn " + MiB(Median(f.NnnPeak));
    if (count == Million) {
      report.Add(Limited("Peak memory, " + label, MiB(peak[count]), nnnPeak,
                         nnnPeak.empty() ? "" : Ratio(peak[count], Median(f.NnnPeak)), "<= 32 MiB",
                         peak[count], 32 * 1024));
    } else {
      report.Add({"Peak memory, " + label,
                  MiB(peak[count]),
                  nnnPeak,
                  nnnPeak.empty() ? "" : Ratio(peak[count], Median(f.NnnPeak)),
                  "",
                  {},
                  {}});
    }
  }
  // Bytes each further entry costs, from 10,000 to 100,000 against 1,000 to 10,000.
  if (peak.count(1000) && peak.count(10'000) && peak.count(100'000)) {
    const double upper = (peak[100'000] - peak[10'000]) * 1024 / 90'000;
    const double lower = (peak[10'000] - peak[1000]) * 1024 / 9'000;
    report.Add({"Memory per further entry, 10,000 to 100,000",
                Fixed(upper, 0) + " B",
                "1,000 to 10,000: " + Fixed(lower, 0) + " B",
                Ratio(upper, lower),
                "",
                {},
                {}});
  }
}

}  // namespace vornis::bench
