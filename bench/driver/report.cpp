/*
 * Collects the rows of the benchmark table and renders them as Markdown. Limited judges a figure
 * against its limit when the row is built; Markdown and Missed later only read the stored
 * verdicts, so rows can be added in any order and appear in that order.
 */
#include "bench/driver/report.h"

#include "bench/driver/stats.h"

namespace vornis::bench {

Row Limited(std::string what, std::string value, std::string reference, std::string ratio,
            std::string goal, double measured, double limit) {
  Row row{std::move(what),
          std::move(value),
          std::move(reference),
          std::move(ratio),
          std::move(goal),
          Verdict::Met,
          {}};
  // Written as a negation so that a NaN counts as missed; an equal figure is met. Measuring 3
  // against a limit of 2 gives a factor of 1.5, and a limit of 0 gives none, which avoids the
  // division.
  if (!(measured <= limit)) {
    row.Result = Verdict::Missed;
    row.Distance = limit > 0 ? Fixed(measured / limit, 2) + " x the goal" : "";
  }
  return row;
}

void Report::Failed(const std::string& what, const std::string& why) {
  // Stored as missed, so a measurement that broke also raises the count from Missed.
  rows_.push_back({what, "failed: " + why, "", "", "", Verdict::Missed, "not measured"});
}

void Report::Skipped(const std::string& what, const std::string& why) {
  rows_.push_back({what, "skipped: " + why, "", "", "", Verdict::Skipped, {}});
}

namespace {

// A cell may not hold the column separator.
std::string Cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|')
      out += "\\|";
    else if (c == '\n')
      out += ' ';
    else
      out += c;
  }
  return out;
}

std::string VerdictText(const Row& r) {
  switch (r.Result) {
    case Verdict::Met:
      return "met";
    case Verdict::Missed:
      return "**missed**" + (r.Distance.empty() ? "" : ": " + r.Distance);
    case Verdict::Skipped:
      return "not run";
    // Headings and rows without a goal leave the last cell empty.
    case Verdict::None:
      break;
  }
  return "";
}

}  // namespace

std::string Report::Markdown() const {
  std::string out =
      "| Measurement | Vornis | Reference | Ratio | Goal | Met |\n"
      "|---|---:|---|---:|---|---|\n";
  for (const Row& r : rows_) {
    out += "| " + Cell(r.What) + " | " + Cell(r.Value) + " | " + Cell(r.Reference) + " | " +
           Cell(r.Ratio) + " | " + Cell(r.Goal) + " | " + VerdictText(r) + " |\n";
  }
  return out;
}

int Report::Missed() const {
  int n = 0;
  for (const Row& r : rows_) n += r.Result == Verdict::Missed;
  return n;
}

}  // namespace vornis::bench
