#include "bench/driver/report.h"

namespace vornis::bench {

Verdict Check(bool met) {
  return met ? Verdict::Met : Verdict::Missed;
}

void Report::Failed(const std::string& what, const std::string& why) {
  rows_.push_back({what, "failed: " + why, "", "", "", Verdict::Missed});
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

}  // namespace

std::string Report::Markdown() const {
  std::string out =
      "| Measurement | Vornis | Reference | Ratio | Goal | Met |\n"
      "|---|---:|---|---:|---|---|\n";
  for (const Row& r : rows_) {
    const char* verdict = r.Result == Verdict::Met      ? "yes"
                          : r.Result == Verdict::Missed ? "**no**"
                                                        : "";
    out += "| " + Cell(r.What) + " | " + Cell(r.Value) + " | " + Cell(r.Reference) + " | " +
           Cell(r.Ratio) + " | " + Cell(r.Goal) + " | " + verdict + " |\n";
  }
  return out;
}

int Report::Missed() const {
  int n = 0;
  for (const Row& r : rows_) n += r.Result == Verdict::Missed;
  return n;
}

}  // namespace vornis::bench
