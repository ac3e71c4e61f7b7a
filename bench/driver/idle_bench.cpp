// Idle cost: CPU time and terminal output while the program waits for a key, on the main
// screen and with the information window open.

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/dir_names.h"
#include "bench/driver/pty_probe.h"
#include "bench/driver/sections.h"
#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

constexpr double IdleMs = 10'000;
constexpr double SettleMs = 300;
constexpr double TickMs = 90;
constexpr std::size_t MarqueeWidth = 80;

struct IdleFigures {
  double CpuPercent = 0;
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

std::optional<IdleFigures> MeasureWhileIdle(e2e::PtySession& session) {
  PumpFor(session, SettleMs);
  const auto ticks0 = CpuTicks(session.Pid());
  const std::uint64_t bytes0 = session.BytesRead();
  const std::u32string row0 = Row1(session.Screen());
  const auto start = Clock::now();
  PumpFor(session, IdleMs);
  const double elapsed = MsSince(start);
  const auto ticks1 = CpuTicks(session.Pid());
  if (!ticks0 || !ticks1 || !session.Running()) return std::nullopt;
  const long marqueeTicks = TicksBetween(row0, Row1(session.Screen()), elapsed);
  IdleFigures f;
  const double cpuMs =
      static_cast<double>(*ticks1 - *ticks0) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  f.CpuPercent = cpuMs / elapsed * 100.0;
  f.BytesPerTick = marqueeTicks > 0 ? static_cast<double>(session.BytesRead() - bytes0) /
                                          static_cast<double>(marqueeTicks)
                                    : 0;
  return f;
}

}  // namespace

void MeasureIdle(const Config& config, Report& report) {
  const std::string dir = LargeDir(config, 1000);
  const std::string first = FileName(0);
  std::vector<double> mainCpu, infoCpu, mainBytes, infoBytes, repaint;
  std::string error;
  for (int rep = 0; rep < config.Reps(3) && error.empty(); ++rep) {
    auto session = StartOnMainScreen(config.Program, dir, first, error);
    if (!session) break;
    // Everything written until the first screen stood: a full repaint, start-up included.
    repaint.push_back(static_cast<double>(session->BytesRead()));
    const auto onMain = MeasureWhileIdle(*session);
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
    const auto inInfo = MeasureWhileIdle(*session);
    if (!onMain || !inInfo) {
      error = "the program ended while idle";
      break;
    }
    mainCpu.push_back(onMain->CpuPercent);
    mainBytes.push_back(onMain->BytesPerTick);
    infoCpu.push_back(inInfo->CpuPercent);
    infoBytes.push_back(inInfo->BytesPerTick);
  }
  report.Section("Idle (10 s each, 1,000 entries listed)");
  if (!error.empty()) {
    report.Failed("Idle CPU and output", error);
    return;
  }
  const auto cpuRow = [&](const char* what, const std::vector<double>& v) {
    const double m = Median(v);
    report.Add({what, Fixed(m, 3) + " %", "", "", "< 0.5 % of one core", Check(m < 0.5)});
  };
  cpuRow("CPU, main screen", mainCpu);
  cpuRow("CPU, information window open", infoCpu);
  const double full = Median(repaint);
  const auto bytesRow = [&](const char* what, const std::vector<double>& v) {
    const double m = Median(v);
    report.Add({what, Fixed(m, 1) + " B", "full repaint " + Fixed(full, 0) + " B", Ratio(m, full),
                "<= 120 B a tick", Check(m <= 120)});
  };
  bytesRow("Output per marquee tick, main screen", mainBytes);
  bytesRow("Output per marquee tick, information window", infoBytes);
}

}  // namespace vornis::bench
