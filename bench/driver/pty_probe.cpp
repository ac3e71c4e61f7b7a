/*
 * Starts a program in a pseudo-terminal and reads its screen, CPU time and peak memory from
 * outside. The start helpers build on StartInPty through StartUntil, and the screen tests serve as
 * conditions for its wait. The process figures come from /proc by pid, so they need a process that
 * still exists; an empty optional means the figure could not be read.
 */
#include "bench/driver/pty_probe.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vornis::bench {

std::unique_ptr<e2e::PtySession> StartInPty(const std::string& program, const std::string& dir) {
  e2e::SessionOptions options;
  options.Program = program;
  options.WorkDir = dir;
  // Some programs take their directory from PWD rather than from the process.
  options.Env = {{"PWD", dir}};
  return std::make_unique<e2e::PtySession>(options);
}

std::unique_ptr<e2e::PtySession> StartOnMainScreen(const std::string& program,
                                                   const std::string& dir,
                                                   const std::string& firstName, std::string& error,
                                                   std::chrono::milliseconds deadline) {
  return StartUntil(
      program, dir, [&](const auto& s) { return MainScreenShown(s, firstName); }, error, deadline);
}

// Rows count from 1, and the text must lie within a single row: a name wrapped over two is not
// found.
bool ScreenHas(const e2e::TerminalScreen& screen, std::string_view text) {
  for (int row = 1; row <= screen.Rows(); ++row)
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  return false;
}

bool MainScreenShown(const e2e::TerminalScreen& screen, std::string_view firstName) {
  return screen.RowText(24).find(StatusLineText) != std::string::npos &&
         ScreenHas(screen, firstName);
}

// The condition never holds, so the wait lasts until its deadline while output is read. A fraction
// of a millisecond is cut off: 0.9 becomes 0.
void PumpFor(e2e::PtySession& session, double ms) {
  session.WaitFor([](const e2e::TerminalScreen&) { return false; },
                  std::chrono::milliseconds(static_cast<long>(ms)));
}

std::optional<long> CpuTicks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold blanks and parentheses; the fields follow the last ")".
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // Skips the parenthesis and the blank after it: "7 (a) b) S 1" leaves "S 1", which starts at
  // field 3.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Fields 3 (state) to 13 come first; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 13 && fields >> field; ++i) {
  }
  if (!(fields >> utime >> stime)) return std::nullopt;
  return utime + stime;
}

std::optional<double> CpuNs(int pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return std::nullopt;
  double total = 0;
  bool any = false;
  while (const dirent* d = ::readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + d->d_name + "/schedstat");
    double ns = 0;
    // The first number in schedstat is the time spent on the CPU. A thread that ended since the
    // listing has no file to open and is passed over.
    if (in >> ns) {
      total += ns;
      any = true;
    }
  }
  ::closedir(dir);
  // Tells a true total of zero from a kernel without schedstat, where no file gave a number.
  if (any) return total;
  const auto ticks = CpuTicks(pid);
  if (!ticks) return std::nullopt;
  // At 100 ticks a second, 5 ticks become 50,000,000 ns.
  return static_cast<double>(*ticks) * 1e9 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<long> PeakKiB(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The prefix is six characters long; stol skips the blanks after it and stops before the unit.
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return std::nullopt;
}

}  // namespace vornis::bench
