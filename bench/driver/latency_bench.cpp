// One key at a time: from writing a key to the terminal until the emulator shows where it
// leads, each key sent once the last has shown, and the bytes the program wrote per key; beside
// nnn in the same terminal on the same directory, in the same round.
//
// Vornis gets Down and Right in turn (a row of its five columns, then one entry), and has shown
// a key when its message line names the entry the highlight reached. nnn's list has one column,
// where Right would open the file: it gets Down alone, one entry a key, and has shown it when
// its status row counts that entry.

#include <optional>
#include <string>
#include <vector>

#include "bench/dir_names.h"
#include "bench/driver/first_screen.h"
#include "bench/driver/pty_probe.h"
#include "bench/driver/sections.h"
#include "bench/driver/stats.h"

namespace vornis::bench {
namespace {

constexpr int KeyCount = 500;
// Entries per row of the browser on an 80-column screen: Down moves this far, Right one.
constexpr std::size_t ListColumns = 5;
constexpr int Entries = 10'000;

// The name the message line shows with the highlight on list position k (".." is 0).
std::string NameAt(std::size_t k) {
  return k == 0 ? std::string(" ..  ") : FileName(k - 1);
}

struct KeyRun {
  std::vector<double> Ms;  // each key, until it showed
  double BytesPerKey = 0;  // everything the program wrote meanwhile, over the keys
};

// Starts the program, waits for its first screen and for it to settle, then sends the keys one
// by one, keyOf(n) the n-th (from 1); shown(screen, n) says whether the n-th has shown.
template <typename Ready, typename KeyOf, typename Shown>
std::optional<KeyRun> OneByOne(const std::string& program, const std::string& dir, Ready ready,
                               KeyOf keyOf, Shown shown, std::string& error) {
  auto session = StartUntil(program, dir, ready, error);
  if (session == nullptr) return std::nullopt;
  PumpFor(*session, 200);
  KeyRun run;
  const std::uint64_t bytes0 = session->BytesRead();
  for (int n = 1; n <= KeyCount; ++n) {
    const auto start = Clock::now();
    session->Press(keyOf(n));
    if (!session->WaitFor([&](const e2e::TerminalScreen& s) { return shown(s, n); })) {
      error = program + ": key " + std::to_string(n) + " did not show";
      return std::nullopt;
    }
    run.Ms.push_back(MsSince(start));
  }
  run.BytesPerKey = static_cast<double>(session->BytesRead() - bytes0) / KeyCount;
  return run;
}

std::string Bytes(double b) {
  return Fixed(b, 0) + " B";
}

}  // namespace

void MeasureKeyLatency(const Config& config, Report& report) {
  report.Section(
      "One key at a time (Down and Right in turn, 10,000 entries listed), each sent once the last "
      "showed");
  const std::string dir = LargeDir(config, Entries);
  const auto vornisReady = [](const e2e::TerminalScreen& s) { return VornisFirstScreen(s); };
  const auto vornisKey = [](int n) { return n % 2 == 1 ? e2e::Key::Down : e2e::Key::Right; };
  const auto vornisShown = [](const e2e::TerminalScreen& s, int n) {
    // After n keys: (n + 1) / 2 Downs and n / 2 Rights.
    const auto k = static_cast<std::size_t>(n);
    return s.RowText(MessageRow).find(NameAt((k + 1) / 2 * ListColumns + k / 2)) !=
           std::string::npos;
  };
  const auto nnnKey = [](int) { return e2e::Key::Down; };
  const auto nnnReady = [](const e2e::TerminalScreen& s) { return NnnFirstScreen(s, Entries); };
  const auto nnnShown = [](const e2e::TerminalScreen& s, int n) { return NnnAt(s, n, Entries); };
  std::vector<double> medians, p99s, bytes, nnnMedians, nnnP99s, nnnBytes;
  std::string error;
  for (int rep = 0; rep < config.Reps(3) && error.empty(); ++rep) {
    const auto own = OneByOne(config.Program, dir, vornisReady, vornisKey, vornisShown, error);
    if (!own) break;
    medians.push_back(Median(own->Ms));
    p99s.push_back(Percentile(own->Ms, 99));
    bytes.push_back(own->BytesPerKey);
    if (config.Nnn.empty()) continue;
    const auto ref = OneByOne(config.Nnn, dir, nnnReady, nnnKey, nnnShown, error);
    if (!ref) break;
    nnnMedians.push_back(Median(ref->Ms));
    nnnP99s.push_back(Percentile(ref->Ms, 99));
    nnnBytes.push_back(ref->BytesPerKey);
  }
  if (!error.empty()) {
    report.Failed("One key at a time", error);
    return;
  }
  const double m = Median(medians), p = Median(p99s), b = Median(bytes);
  if (nnnMedians.empty()) {
    report.Add({"One key, median", Ms(m), "nnn not installed", "", "", {}, {}});
    report.Add({"One key, 99th percentile", Ms(p), "nnn not installed", "", "", {}, {}});
    report.Add({"Bytes written per key", Bytes(b), "nnn not installed", "", "", {}, {}});
    return;
  }
  const double nm = Median(nnnMedians), np = Median(nnnP99s), nb = Median(nnnBytes);
  report.Add(Limited("One key, median", Ms(m), "nnn " + Ms(nm), Ratio(m, nm), "<= nnn", m, nm));
  report.Add(
      Limited("One key, 99th percentile", Ms(p), "nnn " + Ms(np), Ratio(p, np), "<= nnn", p, np));
  report.Add(Limited("Bytes written per key", Bytes(b), "nnn " + Bytes(nb), Ratio(b, nb), "<= nnn",
                     b, nb));
}

}  // namespace vornis::bench
