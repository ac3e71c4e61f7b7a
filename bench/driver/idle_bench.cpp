// Idle cost: CPU time and terminal output while the program waits for a key, on the main
// screen and with the information window open, beside a bare 90 ms timer (the C floor) waiting
// in a terminal of its own over the same seconds, and beside the same timer writing one marquee
// tick before each wait (one wait and one write a tick, the least the marquee can cost), the
// floor the goal is held to.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/dir_names.h"
#include "bench/driver/pty_probe.h"
#include "bench/driver/sections.h"
#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

constexpr double SettleMs = 300;
constexpr double TickMs = 90;
constexpr std::size_t MarqueeWidth = 80;
constexpr double FloorFactor = 1.2;
constexpr double TickGoalBytes = 30;

struct IdleFigures {
  double CpuPercent = 0;
  double FloorCpuPercent = -1;       // the timer floor over the same time; negative when not run
  double WriteFloorCpuPercent = -1;  // the floor with a write a tick, likewise
  double BytesPerTick = 0;
};

std::unique_ptr<e2e::PtySession> StartFloor(const Config& config, const std::string& dir,
                                            bool writes) {
  e2e::SessionOptions options;
  options.Program = config.TimerFloor;
  if (writes) options.Args = {"10", "write"};
  options.WorkDir = dir;
  auto floor = std::make_unique<e2e::PtySession>(options);
  if (!floor->Started() ||
      !floor->WaitFor([](const auto& s) { return ScreenHas(s, "timer floor ready"); }))
    return nullptr;
  return floor;
}

// How many characters the marquee turned between two readings of row 1; the count of whole
// turns is taken from the time that passed. Falls back on the time alone when the row is not
// the marquee's 80 characters.
long TicksBetween(const std::u32string& before, const std::u32string& after, double elapsedMs) {
  const double estimate = elapsedMs / TickMs;
  if (before.size() != MarqueeWidth || after.size() != MarqueeWidth) return std::lround(estimate);
  for (std::size_t d = 0; d < MarqueeWidth; ++d) {
    if (before.substr(d) + before.substr(0, d) != after) continue;
    const double turns = std::round((estimate - static_cast<double>(d)) / MarqueeWidth);
    return static_cast<long>(d) + static_cast<long>(turns) * static_cast<long>(MarqueeWidth);
  }
  return std::lround(estimate);
}

std::u32string Row1(const e2e::TerminalScreen& screen) {
  std::u32string row;
  for (int x = 1; x <= screen.Cols(); ++x) row.push_back(screen.At(x, 1).Glyph());
  return row;
}

// The program idles for idleMs; the floors are measured over the same time.
std::optional<IdleFigures> MeasureWhileIdle(e2e::PtySession& session, e2e::PtySession& floor,
                                            e2e::PtySession& writeFloor, double idleMs) {
  PumpFor(session, SettleMs);
  const auto cpu0 = CpuNs(session.Pid());
  const auto floor0 = CpuNs(floor.Pid());
  const auto write0 = CpuNs(writeFloor.Pid());
  const std::uint64_t bytes0 = session.BytesRead();
  const std::u32string row0 = Row1(session.Screen());
  const auto start = Clock::now();
  // The floors' terminals are read as well as the program's, a few times every tick.
  while (MsSince(start) < idleMs) {
    PumpFor(session, 5);
    PumpFor(writeFloor, 0);
    PumpFor(floor, 0);
  }
  const double elapsed = MsSince(start);
  const auto cpu1 = CpuNs(session.Pid());
  const auto floor1 = CpuNs(floor.Pid());
  const auto write1 = CpuNs(writeFloor.Pid());
  if (!cpu0 || !cpu1 || !session.Running()) return std::nullopt;
  const long marqueeTicks = TicksBetween(row0, Row1(session.Screen()), elapsed);
  const auto percent = [&](const auto& a, const auto& b) {
    return a && b ? (*b - *a) / 1e6 / elapsed * 100.0 : -1.0;
  };
  IdleFigures f;
  f.CpuPercent = percent(cpu0, cpu1);
  f.FloorCpuPercent = percent(floor0, floor1);
  f.WriteFloorCpuPercent = percent(write0, write1);
  f.BytesPerTick = marqueeTicks > 0 ? static_cast<double>(session.BytesRead() - bytes0) /
                                          static_cast<double>(marqueeTicks)
                                    : 0;
  return f;
}

}  // namespace

void MeasureIdle(const Config& config, Report& report) {
  const double idleMs = config.Quick ? 3000 : 10'000;
  const std::string dir = LargeDir(config, 1000);
  const std::string first = FileName(0);
  std::vector<IdleFigures> onMain, inInfo;
  std::string error;
  for (int rep = 0; rep < config.Reps(3) && error.empty(); ++rep) {
    // Fresh floors for each phase, each in a terminal of its own beside the program's.
    auto floor = StartFloor(config, dir, false);
    auto writeFloor = StartFloor(config, dir, true);
    if (!floor || !writeFloor) {
      error = "the timer floor did not start";
      break;
    }
    auto session = StartOnMainScreen(config.Program, dir, first, error);
    if (!session) break;
    const auto main = MeasureWhileIdle(*session, *floor, *writeFloor, idleMs);
    session->Press(e2e::Key::Right);
    if (!session->WaitFor([&](const auto& s) {
          return s.RowText(MessageRow).find(first) != std::string::npos;
        })) {
      error = "the highlight did not reach the first file";
      break;
    }
    session->Press(e2e::Key::Enter);
    if (!session->WaitFor(
            [](const auto& s) { return ScreenHas(s, "Press any key to continue"); })) {
      error = "the information window never opened";
      break;
    }
    const auto info = MeasureWhileIdle(*session, *floor, *writeFloor, idleMs);
    if (!main || !info || main->FloorCpuPercent < 0 || info->FloorCpuPercent < 0 ||
        main->WriteFloorCpuPercent < 0 || info->WriteFloorCpuPercent < 0) {
      error = "the program or a floor ended while idle";
      break;
    }
    onMain.push_back(*main);
    inInfo.push_back(*info);
  }
  report.Section("Idle (" + Fixed(idleMs / 1000, 0) +
                 " s each, 1,000 entries listed, xterm-256color)");
  if (!error.empty()) {
    report.Failed("Idle CPU and output", error);
    return;
  }
  const auto median = [](const std::vector<IdleFigures>& v, double IdleFigures::*field) {
    std::vector<double> values;
    for (const IdleFigures& f : v) values.push_back(f.*field);
    return Median(values);
  };
  const auto cpuRow = [&](const char* what, const std::vector<IdleFigures>& v) {
    const double m = median(v, &IdleFigures::CpuPercent);
    const double floor = median(v, &IdleFigures::FloorCpuPercent);
    const double writeFloor = median(v, &IdleFigures::WriteFloorCpuPercent);
    report.Add(Limited(what, Fixed(m, 3) + " %",
                       "90 ms timer floor " + Fixed(floor, 3) + " %; with a 12-byte write a tick " +
                           Fixed(writeFloor, 3) + " %",
                       Ratio(m, writeFloor), "<= 1.2 x the floor with the write", m,
                       FloorFactor * writeFloor));
  };
  cpuRow("CPU, main screen", onMain);
  cpuRow("CPU, information window open", inInfo);
  const auto bytesRow = [&](const char* what, const std::vector<IdleFigures>& v) {
    const double m = median(v, &IdleFigures::BytesPerTick);
    report.Add(Limited(what, Fixed(m, 1) + " B", "", "", "<= 30 B a tick", m, TickGoalBytes));
  };
  bytesRow("Output per marquee tick, main screen", onMain);
  bytesRow("Output per marquee tick, information window", inInfo);
}

}  // namespace vornis::bench
