#pragma once
// The real program (or a reference) in a pseudo-terminal, and what the benchmarks read of it
// from outside: what the emulator shows, and the process's CPU time and peak memory.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tests/e2e/harness/pty_session.h"

namespace vornis::bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The status line of the main screen.
inline constexpr std::string_view StatusLineText =
    "S)ort Files / ENTER = View Info / C)onvert / ESC = Quit";
// The browser's message line, which names the highlighted entry (80 x 25 terminal).
inline constexpr int MessageRow = 22;

std::unique_ptr<e2e::PtySession> StartInPty(const std::string& program, const std::string& dir);
// Starts program in dir and waits until ready(screen) holds. nullptr, and why in error, when it
// cannot start or never gets there.
template <typename Ready>
std::unique_ptr<e2e::PtySession> StartUntil(
    const std::string& program, const std::string& dir, Ready ready, std::string& error,
    std::chrono::milliseconds deadline = e2e::DefaultDeadline) {
  auto session = StartInPty(program, dir);
  if (!session->Started()) {
    error = session->Error();
    return nullptr;
  }
  if (!session->WaitFor(ready, deadline)) {
    error = program + " never showed its first screen";
    return nullptr;
  }
  return session;
}
// Starts the program in dir and waits for its main screen, with firstName listed. nullptr, and
// why in error, when it does not come up.
std::unique_ptr<e2e::PtySession> StartOnMainScreen(
    const std::string& program, const std::string& dir, const std::string& firstName,
    std::string& error, std::chrono::milliseconds deadline = e2e::DefaultDeadline);

bool ScreenHas(const e2e::TerminalScreen& screen, std::string_view text);
// The main screen is complete: the status line and the name of an early entry are shown.
bool MainScreenShown(const e2e::TerminalScreen& screen, std::string_view firstName);

// Keeps reading the program's output for ms milliseconds.
void PumpFor(e2e::PtySession& session, double ms);

// utime + stime in clock ticks, from /proc/<pid>/stat.
std::optional<long> CpuTicks(int pid);
// CPU time of every thread of the process in nanoseconds, from /proc/<pid>/task/*/schedstat
// (the scheduler's own count, far finer than the 10 ms ticks); from the ticks where the kernel
// keeps no schedstat.
std::optional<double> CpuNs(int pid);
// Peak resident memory (VmHWM) in KiB, from /proc/<pid>/status.
std::optional<long> PeakKiB(int pid);

}  // namespace vornis::bench
