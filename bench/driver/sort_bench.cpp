// The sort dialog's orders: the five on 100,000 entries and the long moves there, and the size
// and time orders on a million entries, each from the key that ends the dialog (O) or moves the
// highlight until the emulator shows the new list.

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

constexpr int Entries = 100'000;
constexpr int Million = 1'000'000;
constexpr double MillionGoalMs = 2000;
constexpr std::string_view DialogCaption = "Directory Sort Options";
// The list's rows inside the browser window.
constexpr int FirstListRow = 3;
constexpr int LastListRow = 20;

struct Order {
  const char* Label;  // as the dialog shows it
  const char* Key;    // its hot key
};
// In this sequence each order gives a list unlike the one before it (the directory maker
// spreads sizes, times and extensions so).
constexpr Order Orders[] = {
    {"Natural DOS", "u"}, {"Name", "n"}, {"Ext", "e"}, {"Size", "s"}, {"Time", "t"},
};

struct Move {
  const char* Label;
  e2e::Key Key;
  unsigned Mods;
  bool Reported;
};
// Each move leaves the highlight somewhere else than the move before it.
constexpr Move Moves[] = {
    {"PgDn", e2e::Key::PageDown, e2e::NoMod, true},
    {"End", e2e::Key::End, e2e::NoMod, true},
    {"Home", e2e::Key::Home, e2e::NoMod, false},
    {"Ctrl+PgDn", e2e::Key::PageDown, e2e::Ctrl, true},
    {"Ctrl+PgUp", e2e::Key::PageUp, e2e::Ctrl, false},
};

std::string ListText(const e2e::TerminalScreen& s) {
  std::string text;
  for (int row = FirstListRow; row <= LastListRow; ++row) text += s.RowText(row);
  return text;
}

bool Chosen(const e2e::TerminalScreen& s, std::string_view label) {
  return ScreenHas(s, "(\u2219) " + std::string(label));
}

// Sorts by the order; the time from O until the list stands redrawn. Negative on failure.
double TimeSort(e2e::PtySession& session, const Order& order, std::string& error) {
  const std::string before = ListText(session.Screen());
  session.Type("s");
  if (!session.WaitFor([](const auto& s) { return ScreenHas(s, DialogCaption); })) {
    error = "the sort dialog did not open";
    return -1;
  }
  session.Type(order.Key);
  session.Type("a");
  if (!session.WaitFor(
          [&](const auto& s) { return Chosen(s, order.Label) && Chosen(s, "Ascending"); })) {
    error = std::string("the dialog did not choose ") + order.Label;
    return -1;
  }
  const auto start = Clock::now();
  session.Type("o");
  if (!session.WaitFor(
          [&](const auto& s) { return !ScreenHas(s, DialogCaption) && ListText(s) != before; },
          std::chrono::seconds(60))) {
    error = std::string("sorting by ") + order.Label + " did not change the list";
    return -1;
  }
  return MsSince(start);
}

double TimeMove(e2e::PtySession& session, const Move& move, std::string& error) {
  const std::string before = session.Screen().RowText(MessageRow);
  const auto start = Clock::now();
  session.Press(move.Key, move.Mods);
  if (!session.WaitFor([&](const auto& s) { return s.RowText(MessageRow) != before; })) {
    error = std::string(move.Label) + " did not move the highlight";
    return -1;
  }
  return MsSince(start);
}

// Waits until the program has stopped working on its own (its CPU time grew by less than 2 ms
// over the last 200 ms), up to the deadline; false when it never settled.
bool WaitUntilSettled(e2e::PtySession& session, std::chrono::seconds deadline) {
  const auto end = Clock::now() + deadline;
  std::optional<double> last = CpuNs(session.Pid());
  while (Clock::now() < end) {
    PumpFor(session, 200);
    const std::optional<double> now = CpuNs(session.Pid());
    if (!now || !last) return false;
    if (*now - *last < 2e6) return true;
    last = now;
  }
  return false;
}

std::string Rows(const e2e::TerminalScreen& s, int from, int to) {
  std::string text;
  for (int row = from; row <= to; ++row) text += s.RowText(row);
  return text;
}

// nnn's own sort by size or time, the first one after start (it has stat-ed every entry
// while reading): from the order key until its list rows change. Negative on failure.
double TimeNnnSort(const Config& config, const std::string& dir, int count, char key,
                   std::string& error) {
  auto session = StartInPty(config.Nnn, dir);
  if (!session->Started() ||
      !session->WaitFor([&](const auto& s) { return NnnFirstScreen(s, count); },
                        std::chrono::seconds(60))) {
    error = "nnn never showed its first screen";
    return -1;
  }
  WaitUntilSettled(*session, std::chrono::seconds(10));
  const std::string before = Rows(session->Screen(), 2, 23);
  session->Type("t");  // the order prompt
  PumpFor(*session, 300);
  const auto start = Clock::now();
  session->Type(std::string(1, key));
  if (!session->WaitFor([&](const auto& s) { return Rows(s, 2, 23) != before; },
                        std::chrono::seconds(60))) {
    error = std::string("nnn's sort by ") + key + " did not change its list";
    return -1;
  }
  return MsSince(start);
}

}  // namespace

void MeasureSortAndMoves(const Config& config, Report& report) {
  report.Section("Sorting and moving on 100,000 entries (until the screen changed)");
  const std::string dir = LargeDir(config, Entries);
  std::vector<std::vector<double>> sorts(std::size(Orders)), moves(std::size(Moves));
  std::vector<double> peaks;
  std::string error;
  for (int rep = 0; rep < config.Reps(3) && error.empty(); ++rep) {
    auto session =
        StartOnMainScreen(config.Program, dir, FileName(0), error, std::chrono::seconds(30));
    if (!session) break;
    for (std::size_t i = 0; i < std::size(Orders) && error.empty(); ++i) {
      const double ms = TimeSort(*session, Orders[i], error);
      if (ms >= 0) sorts[i].push_back(ms);
    }
    for (int cycle = 0; cycle < 4 && error.empty(); ++cycle) {
      for (std::size_t i = 0; i < std::size(Moves) && error.empty(); ++i) {
        const double ms = TimeMove(*session, Moves[i], error);
        if (ms >= 0) moves[i].push_back(ms);
      }
    }
    peaks.push_back(static_cast<double>(PeakKiB(session->Pid()).value_or(0)));
  }
  if (!error.empty()) {
    report.Failed("Sort and moves", error);
    return;
  }
  for (std::size_t i = 0; i < std::size(Orders); ++i) {
    const double m = Median(sorts[i]);
    report.Add(
        {std::string("Sort by ") + Orders[i].Label + ", ascending", Ms(m), "", "", "", {}, {}});
  }
  for (std::size_t i = 0; i < std::size(Moves); ++i) {
    if (!Moves[i].Reported) continue;
    const double m = Median(moves[i]);
    const double worst = Percentile(moves[i], 100);
    report.Add(
        {std::string(Moves[i].Label), Ms(m) + " (worst " + Ms(worst) + ")", "", "", "", {}, {}});
  }
  report.Add({"Peak memory after sorting and moving", MiB(Median(peaks)), "", "", "", {}, {}});
}

void MeasureMillionSorts(const Config& config, Report& report) {
  report.Section(
      "Sorting a million entries (the first order asked for, from O until the sorted screen)");
  if (config.Quick) {
    report.Skipped("Sort by Size and by Time, 1,000,000 entries", "not in a quick run");
    return;
  }
  // Each order is the first one asked for after start. The entries not yet looked at are
  // looked at in the background once the first screen is out; the sort is asked for once the
  // program has settled, as nnn's is once it has read (and stat-ed) every entry.
  const Order orders[] = {Orders[3], Orders[4]};
  const char nnnKeys[] = {'s', 't'};
  std::vector<std::vector<double>> sorts(std::size(orders)), nnnSorts(std::size(orders));
  std::vector<double> peaks, settle;
  std::string error, nnnError;
  for (int rep = 0; rep < config.Reps(3) && error.empty(); ++rep) {
    for (std::size_t i = 0; i < std::size(orders) && error.empty(); ++i) {
      const auto started = Clock::now();
      auto session = StartOnMainScreen(config.Program, LargeDir(config, Million), FileName(0),
                                       error, std::chrono::seconds(60));
      if (!session) break;
      if (!WaitUntilSettled(*session, std::chrono::seconds(30))) {
        error = "the program never settled after its first screen";
        break;
      }
      settle.push_back(MsSince(started));
      const double ms = TimeSort(*session, orders[i], error);
      if (ms >= 0) sorts[i].push_back(ms);
      peaks.push_back(static_cast<double>(PeakKiB(session->Pid()).value_or(0)));
      if (!config.Nnn.empty() && nnnError.empty()) {
        const double n =
            TimeNnnSort(config, LargeDir(config, Million), Million, nnnKeys[i], nnnError);
        if (n >= 0) nnnSorts[i].push_back(n);
      }
    }
  }
  if (!error.empty()) {
    report.Failed("Sorting 1,000,000 entries", error);
    return;
  }
  for (std::size_t i = 0; i < std::size(orders); ++i) {
    const double m = Median(sorts[i]);
    const std::string what = std::string("Sort by ") + orders[i].Label + ", 1,000,000 entries";
    if (!nnnSorts[i].empty()) {
      const double n = Median(nnnSorts[i]);
      report.Add(Limited(what, Ms(m), "nnn " + Ms(n), Ratio(m, n), "<= 0.5 x nnn", m, 0.5 * n));
    } else {
      report.Add(Limited(what, Ms(m), nnnError.empty() ? "" : "nnn: " + nnnError, "", "<= 2.0 s", m,
                         MillionGoalMs));
    }
  }
  report.Add({"Start until the background looking is done, 1,000,000 entries",
              Ms(Median(settle)),
              "",
              "",
              "",
              {},
              {}});
  report.Add({"Peak memory after the sort", MiB(Median(peaks)), "", "", "", {}, {}});
}

}  // namespace vornis::bench
