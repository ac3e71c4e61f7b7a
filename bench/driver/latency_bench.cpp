// Key latency: from writing a key to the terminal until the emulator shows the highlight on
// the entry it must reach, one key after another, each sent when the last had shown.

#include <string>
#include <vector>

#include "bench/dir_names.h"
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

bool Highlighted(const e2e::TerminalScreen& s, std::size_t k) {
  return s.RowText(MessageRow).find(NameAt(k)) != std::string::npos;
}

e2e::Key KeyOf(int i) {
  return i % 2 == 0 ? e2e::Key::Down : e2e::Key::Right;
}

std::size_t StepOf(int i) {
  return i % 2 == 0 ? ListColumns : 1;
}

}  // namespace

void MeasureKeyLatency(const Config& config, Report& report) {
  report.Section("Key latency (Down and Right in turn, 10,000 entries listed)");
  const std::string dir = LargeDir(config, Entries);
  std::vector<double> medians, p99s, sequentialTotals;
  std::string error;
  for (int rep = 0; rep < config.Reps(3) && error.empty(); ++rep) {
    auto session = StartOnMainScreen(config.Program, dir, FileName(0), error);
    if (!session) break;
    PumpFor(*session, 200);

    std::vector<double> each;
    std::size_t at = 0;
    const auto sequential = Clock::now();
    for (int i = 0; i < KeyCount; ++i) {
      at += StepOf(i);
      const auto start = Clock::now();
      session->Press(KeyOf(i));
      if (!session->WaitFor([&](const auto& s) { return Highlighted(s, at); })) {
        error = "key " + std::to_string(i + 1) + " did not move the highlight";
        break;
      }
      each.push_back(MsSince(start));
    }
    if (!error.empty()) break;
    sequentialTotals.push_back(MsSince(sequential));
    medians.push_back(Median(each));
    p99s.push_back(Percentile(each, 99));
  }
  if (!error.empty()) {
    report.Failed("Key latency", error);
    return;
  }
  report.Add({"Latency per key, median", Ms(Median(medians)), "", "", "", {}, {}});
  report.Add({"Latency per key, 99th percentile", Ms(Median(p99s)), "", "", "", {}, {}});
  report.Add(
      {"500 keys, each after the last showed", Ms(Median(sequentialTotals)), "", "", "", {}, {}});
}

}  // namespace vornis::bench
