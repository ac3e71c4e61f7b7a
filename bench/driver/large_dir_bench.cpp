// Large directories: time from start until the first complete screen, beside nnn timed the same
// way in the same terminal, a plain long listing and the two floors (bench/list_floor.c): the
// first screen's own (read with the directory's file types, choose the first page by a partial
// selection, stat only that page), which every first-screen goal is held to, and, for
// comparison, the one of a browser that stats and sorts everything first; and peak memory.

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <optional>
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
// Entries of a first page: what the first screen's floor chooses and stats.
constexpr const char* ShownEntries = "90";

struct StartFigures {
  double Ms = 0;
  long PeakKiB = 0;
};

// Starts a program in the terminal and waits until `shown` holds; empty on failure.
template <typename Shown>
std::optional<StartFigures> TimeToScreen(const std::string& program, const std::string& dir,
                                         Shown shown, std::string& error, int count = 0) {
  const auto start = Clock::now();
  auto session = StartInPty(program, dir);
  if (!session->Started()) {
    error = session->Error();
    return std::nullopt;
  }
  // nnn stats every entry before its first screen: 4,000,000 of them take half a minute.
  const auto limit = std::chrono::seconds(60 + count / 20'000);
  if (!session->WaitFor(shown, limit)) {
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
// Realistic names have a first page the driver does not work out, so any name will do there.
// For the largest directories the untimed round runs the program and the floors alone: the
// stat-all floor reads and stats every entry as nnn does, which warms the cache for it too, and
// nnn's own round would add half a minute.
std::string MeasureDir(const Config& config, const std::string& dir, int count, bool realistic,
                       int reps, DirFigures& f) {
  const auto vornisShown = [realistic](const e2e::TerminalScreen& s) {
    return realistic ? VornisFirstScreenOfAny(s) : VornisFirstScreen(s);
  };
  const auto nnnShown = [count, realistic](const e2e::TerminalScreen& s) {
    return realistic ? NnnFirstScreenOfAny(s, count) : NnnFirstScreen(s, count);
  };
  // A long listing of a million entries takes as long as everything else together; it says
  // nothing the smaller ones do not.
  const bool withLs = count < Million && !realistic;
  const bool lightWarmUp = count > Million;
  std::string error;
  for (int rep = -1; rep < reps; ++rep) {
    const auto a = TimeToScreen(config.Program, dir, vornisShown, error, count);
    if (!a) return error;
    std::optional<StartFigures> b;
    if (!config.Nnn.empty() && !(rep < 0 && lightWarmUp)) {
      b = TimeToScreen(config.Nnn, dir, nnnShown, error, count);
      if (!b) return error;
    }
    const RunResult none{true, 0, 0, {}};
    const RunResult c = withLs ? RunCommand({"ls", "-l", dir}) : none;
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
    const std::string error = MeasureDir(config, LargeDir(config, count), count, false,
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
    report.Add({"First screen, " + label + ", against the floor",
                Ms(m),
                "stat the first page " + Ms(lz) + " (stat all, sort " + Ms(fl) + ")",
                Ratio(m, lz),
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

namespace {

// The bytes the names of a realistic directory take, each with its terminating zero.
double RealisticNameBytes(int count) {
  const auto dirs = RealisticDirCount(static_cast<std::size_t>(count));
  const std::size_t files = static_cast<std::size_t>(count - ImageCount) - dirs;
  double bytes = 0;
  for (std::size_t k = 0; k < dirs; ++k)
    bytes += static_cast<double>(RealisticDirName(k).size() + 1);
  for (std::size_t i = 0; i < files; ++i) bytes += static_cast<double>(RealisticName(i).size() + 1);
  for (int k = 0; k < ImageCount; ++k) bytes += static_cast<double>(ImageName(k).size() + 1);
  return bytes;
}

}  // namespace

void MeasureRealisticNames(const Config& config, Report& report) {
  report.Section("Realistic names (a collection's shapes, median 37 bytes, 300 subdirectories)");
  // The empty directory first: the program's own memory, and the start-up to compare with nnn.
  const std::string empty = config.DataDir + "/empty";
  DirFigures e;
  std::string error;
  {
    const auto vornisShown = [](const e2e::TerminalScreen& s) {
      return s.RowText(24).find(StatusLineText) != std::string::npos &&
             s.RowText(MessageRow).find("No matching files found") != std::string::npos;
    };
    const auto nnnShown = [](const e2e::TerminalScreen& s) { return NnnAt(s, -1, 0); };
    for (int rep = -1; rep < config.Reps(15) && error.empty(); ++rep) {
      const auto a = TimeToScreen(config.Program, empty, vornisShown, error);
      std::optional<StartFigures> b;
      if (a && !config.Nnn.empty()) b = TimeToScreen(config.Nnn, empty, nnnShown, error);
      if (rep < 0 || !a) continue;
      e.Own.push_back(a->Ms);
      e.OwnPeak.push_back(static_cast<double>(a->PeakKiB));
      if (b) {
        e.Nnn.push_back(b->Ms);
        e.NnnPeak.push_back(static_cast<double>(b->PeakKiB));
      }
    }
  }
  if (!error.empty()) {
    report.Failed("Empty directory to the first screen", error);
  } else if (!e.Nnn.empty()) {
    // No goal: most of the distance to nnn is the dynamic loader binding the C++ runtime's
    // symbols at start, which the package's hardening (BIND_NOW) asks for and keeps.
    const double m = Median(e.Own), n = Median(e.Nnn);
    report.Add(
        {"Empty directory to the first screen", Ms(m), "nnn " + Ms(n), Ratio(m, n), "", {}, {}});
  }
  const double base = e.OwnPeak.empty() ? 0 : Median(e.OwnPeak);
  // The memory the program has before its first entry: its own and the pages of the libraries
  // it touched (VmHWM counts both), beside nnn's on the same empty directory.
  if (error.empty() && !e.OwnPeak.empty() && !e.NnnPeak.empty()) {
    const double n = Median(e.NnnPeak);
    report.Add(Limited("Peak memory, empty directory", MiB(base), "nnn " + MiB(n), Ratio(base, n),
                       "<= nnn", base, n));
  }

  struct Place {
    const char* Label;
    std::string Dir;
  };
  std::vector<Place> places = {{"on disk", config.DataDir}};
  if (!config.NamesTmpfsDir.empty()) places.push_back({"on tmpfs", config.NamesTmpfsDir});
  constexpr int FourMillion = 4 * Million;
  for (const Place& place : places) {
    std::map<int, double> perEntry;
    for (const int count : {100'000, Million, FourMillion}) {
      const std::string label = Count(count) + " entries, " + place.Label;
      const std::string dir = place.Dir + "/real-" + std::to_string(count);
      if (count >= Million && config.Quick) {
        report.Skipped("First screen, realistic names, " + label, "not in a quick run");
        continue;
      }
      struct stat st {};
      if (::stat((dir + ".complete").c_str(), &st) != 0) {
        // bench/run.sh says why it made none (no room) beside where it would be.
        std::string why = "no such directory was made";
        if (std::FILE* reason = std::fopen((dir + ".skipped").c_str(), "r")) {
          char line[512] = {};
          if (std::fgets(line, sizeof line, reason)) why = line;
          std::fclose(reason);
          while (!why.empty() && why.back() == '\n') why.pop_back();
        }
        report.Skipped("First screen, realistic names, " + label, why);
        continue;
      }
      DirFigures f;
      // Fewer rounds for 4,000,000: one takes more than a minute (nnn and the floor stat every
      // entry).
      const int reps = config.Reps(count == FourMillion ? 2 : count == Million ? 3 : 5);
      error = MeasureDir(config, dir, count, true, reps, f);
      if (!error.empty()) {
        report.Failed("First screen, realistic names, " + label, error);
        continue;
      }
      const double m = Median(f.Own), fl = Median(f.Floor), lz = Median(f.Lazy);
      perEntry[count] = m / count;
      if (!f.Nnn.empty()) {
        const double n = Median(f.Nnn);
        // At 4,000,000 nnn's rounds are capped (no untimed round of its own), and the row says so.
        const std::string rounds =
            count == FourMillion ? " (" + std::to_string(f.Nnn.size()) + " rounds)" : "";
        report.Add(Limited("First screen, realistic names, " + label, Ms(m),
                           "nnn " + Ms(n) + rounds, Ratio(m, n), "<= 0.25 x nnn", m, 0.25 * n));
      }
      report.Add(Limited("First screen, realistic names, " + label + ", against the floor", Ms(m),
                         "stat the first page " + Ms(lz) + " (stat all, sort " + Ms(fl) + ")",
                         Ratio(m, lz), "<= 1.2 x the floor", m, 1.2 * lz));
      if (count >= Million && place.Dir == config.DataDir) {
        const double peak = Median(f.OwnPeak);
        const std::string what = "Peak memory, realistic names, " + label;
        if (!f.NnnPeak.empty()) {
          const double n = Median(f.NnnPeak);
          // The goal is set at a million; 4,000,000 shows how it scales.
          report.Add(count == Million
                         ? Limited(what, MiB(peak), "nnn " + MiB(n), Ratio(peak, n), "<= 0.5 x nnn",
                                   peak, 0.5 * n)
                         : Row{what, MiB(peak), "nnn " + MiB(n), Ratio(peak, n), "", {}, {}});
        }
        // Over what the program takes on an empty directory.
        const double names = RealisticNameBytes(count) / 1024;
        const double limit = names + 24.0 * count / 1024;
        report.Add(Limited("Peak memory over the empty directory's, realistic names, " + label,
                           MiB(peak - base), "names " + MiB(names) + " + 24 B an entry",
                           Ratio(peak - base, limit), "<= the names + 24 B an entry", peak - base,
                           limit));
      }
    }
    // Time per entry at each larger size against the smallest.
    for (const int count : {Million, FourMillion}) {
      if (!perEntry.count(100'000) || !perEntry.count(count)) continue;
      const double small = perEntry[100'000], large = perEntry[count];
      report.Add(Limited(std::string("Time per entry, realistic names, ") + place.Label,
                         Fixed(large * 1000, 2) + " us at " + Count(count),
                         Fixed(small * 1000, 2) + " us at 100,000", Ratio(large, small),
                         "flat (<= 1.2 x)", large, 1.2 * small));
    }
  }
}

}  // namespace vornis::bench
