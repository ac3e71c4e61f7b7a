// Idle cost: CPU time and terminal output while the program waits for a key, on the main
// screen and with the information window open, beside a bare 90 ms timer (the C floor) waiting
// in a terminal of its own over the same seconds.

#include <cmath>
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
constexpr double CpuGoalPercent = 0.22;
constexpr double TickGoalBytes = 30;

struct IdleFigures {
  double CpuPercent = 0;
  double FloorCpuPercent = -1;  // the timer floor over the same time; negative when not run
  double BytesPerTick = 0;
};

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

// The program idles for idleMs; the floor, when given, is measured over the same time.
std::optional<IdleFigures> MeasureWhileIdle(e2e::PtySession& session, e2e::PtySession* floor,
                                            double idleMs) {
  PumpFor(session, SettleMs);
  const auto cpu0 = CpuNs(session.Pid());
  const auto floor0 = floor ? CpuNs(floor->Pid()) : std::nullopt;
  const std::uint64_t bytes0 = session.BytesRead();
  const std::u32string row0 = Row1(session.Screen());
  const auto start = Clock::now();
  PumpFor(session, idleMs);
  const double elapsed = MsSince(start);
  const auto cpu1 = CpuNs(session.Pid());
  const auto floor1 = floor ? CpuNs(floor->Pid()) : std::nullopt;
  if (!cpu0 || !cpu1 || !session.Running()) return std::nullopt;
  const long marqueeTicks = TicksBetween(row0, Row1(session.Screen()), elapsed);
  IdleFigures f;
  f.CpuPercent = (*cpu1 - *cpu0) / 1e6 / elapsed * 100.0;
  if (floor0 && floor1) f.FloorCpuPercent = (*floor1 - *floor0) / 1e6 / elapsed * 100.0;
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
  std::vector<double> mainCpu, infoCpu, floorCpu, mainBytes, infoBytes;
  std::string error;
  for (int rep = 0; rep < config.Reps(3) && error.empty(); ++rep) {
    auto floor = StartInPty(config.TimerFloor, dir);
    if (!floor->Started() ||
        !floor->WaitFor([](const auto& s) { return ScreenHas(s, "timer floor ready"); })) {
      error = "the timer floor did not start";
      break;
    }
    auto session = StartOnMainScreen(config.Program, dir, first, error);
    if (!session) break;
    const auto onMain = MeasureWhileIdle(*session, floor.get(), idleMs);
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
    const auto inInfo = MeasureWhileIdle(*session, nullptr, idleMs);
    if (!onMain || !inInfo || onMain->FloorCpuPercent < 0) {
      error = "the program or the floor ended while idle";
      break;
    }
    mainCpu.push_back(onMain->CpuPercent);
    floorCpu.push_back(onMain->FloorCpuPercent);
    mainBytes.push_back(onMain->BytesPerTick);
    infoCpu.push_back(inInfo->CpuPercent);
    infoBytes.push_back(inInfo->BytesPerTick);
  }
  report.Section("Idle (" + Fixed(idleMs / 1000, 0) +
                 " s each, 1,000 entries listed, xterm-256color)");
  if (!error.empty()) {
    report.Failed("Idle CPU and output", error);
    return;
  }
  const double floorMedian = Median(floorCpu);
  const auto cpuRow = [&](const char* what, const std::vector<double>& v) {
    const double m = Median(v);
    report.Add(Limited(what, Fixed(m, 3) + " %",
                       "90 ms timer floor " + Fixed(floorMedian, 3) + " %", Ratio(m, floorMedian),
                       "<= 0.22 % of one core", m, CpuGoalPercent));
  };
  cpuRow("CPU, main screen", mainCpu);
  cpuRow("CPU, information window open", infoCpu);
  const auto bytesRow = [&](const char* what, const std::vector<double>& v) {
    const double m = Median(v);
    report.Add(Limited(what, Fixed(m, 1) + " B", "", "", "<= 30 B a tick", m, TickGoalBytes));
  };
  bytesRow("Output per marquee tick, main screen", mainBytes);
  bytesRow("Output per marquee tick, information window", infoBytes);
}

}  // namespace vornis::bench
