// A held key: 1000 Downs written to the terminal at once, timed until the emulator shows the
// highlight where the last one leaves it, with the bytes the program sent meanwhile; beside nnn
// given the same keys in the same terminal on the same directory.

#include <string>
#include <vector>

#include "bench/dir_names.h"
#include "bench/driver/first_screen.h"
#include "bench/driver/pty_probe.h"
#include "bench/driver/sections.h"
#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

constexpr int Downs = 1000;
constexpr int Entries = 10'000;
// Down moves a whole row of the browser's five columns.
constexpr std::size_t ListColumns = 5;
constexpr double GoalFactor = 0.3;

struct BurstFigures {
  double Ms = 0;
  double Bytes = 0;
};

// Writes the Downs once the first screen stands and the program has settled, and waits until
// `arrived` holds.
template <typename Ready, typename Arrived>
std::optional<BurstFigures> Burst(const std::string& program, const std::string& dir, Ready ready,
                                  Arrived arrived, std::string& error) {
  auto session = StartUntil(program, dir, ready, error);
  if (session == nullptr) return std::nullopt;
  PumpFor(*session, 200);
  const std::uint64_t bytes0 = session->BytesRead();
  const auto start = Clock::now();
  session->PressRepeated(e2e::Key::Down, Downs);
  if (!session->WaitFor(arrived, std::chrono::seconds(30))) {
    error = program + " did not show where the Downs lead";
    return std::nullopt;
  }
  return BurstFigures{MsSince(start), static_cast<double>(session->BytesRead() - bytes0)};
}

std::string Kilobytes(double bytes) {
  return Fixed(bytes / 1000, 1) + " KB";
}

}  // namespace

void MeasureKeyBurst(const Config& config, Report& report) {
  report.Section("1000 Downs written at once (10,000 entries listed), until the last has shown");
  const std::string dir = LargeDir(config, Entries);
  const std::string target = FileName(Downs * ListColumns - 1);
  const auto vornisReady = [](const e2e::TerminalScreen& s) { return VornisFirstScreen(s); };
  const auto vornisThere = [&](const e2e::TerminalScreen& s) {
    return s.RowText(MessageRow).find(target) != std::string::npos;
  };
  const auto nnnReady = [](const e2e::TerminalScreen& s) { return NnnFirstScreen(s, Entries); };
  const auto nnnThere = [](const e2e::TerminalScreen& s) { return NnnAt(s, Downs, Entries); };
  std::vector<double> ms, bytes, nnnMs, nnnBytes;
  std::string error;
  for (int rep = 0; rep < config.Reps(5) && error.empty(); ++rep) {
    const auto own = Burst(config.Program, dir, vornisReady, vornisThere, error);
    if (!own) break;
    ms.push_back(own->Ms);
    bytes.push_back(own->Bytes);
    if (config.Nnn.empty()) continue;
    const auto ref = Burst(config.Nnn, dir, nnnReady, nnnThere, error);
    if (!ref) break;
    nnnMs.push_back(ref->Ms);
    nnnBytes.push_back(ref->Bytes);
  }
  if (!error.empty()) {
    report.Failed("1000 Downs at once", error);
    return;
  }
  const double m = Median(ms), b = Median(bytes);
  if (nnnMs.empty()) {
    report.Add({"1000 Downs, until shown", Ms(m), "nnn not installed", "", "", {}, {}});
    report.Add({"1000 Downs, bytes sent", Kilobytes(b), "nnn not installed", "", "", {}, {}});
    return;
  }
  const double n = Median(nnnMs), nb = Median(nnnBytes);
  report.Add(Limited("1000 Downs, until shown", Ms(m), "nnn " + Ms(n), Ratio(m, n), "<= 0.3 x nnn",
                     m, GoalFactor * n));
  report.Add(Limited("1000 Downs, bytes sent", Kilobytes(b), "nnn " + Kilobytes(nb), Ratio(b, nb),
                     "<= 0.3 x nnn", b, GoalFactor * nb));
}

}  // namespace vornis::bench
