#pragma once
// The one table the benchmarks print: a row per figure, with its reference, their ratio and
// the goal it is held to, met or missed by how far.

#include <string>
#include <vector>

namespace vornis::bench {

enum class Verdict { None, Met, Missed, Skipped };

struct Row {
  std::string What;
  std::string Value;
  std::string Reference;  // what the value is set against, with its figure; empty for none
  std::string Ratio;
  std::string Goal;
  Verdict Result = Verdict::None;
  std::string Distance;  // for a missed goal: how far from it
};

// A row held to a limit (smaller is better): met at or below it, else missed by the factor.
Row Limited(std::string what, std::string value, std::string reference, std::string ratio,
            std::string goal, double measured, double limit);

class Report {
 public:
  void Section(std::string title) {
    rows_.push_back({"**" + title + "**", "", "", "", "", {}, {}});
  }
  void Add(Row row) { rows_.push_back(std::move(row)); }
  // A measurement that could not be taken, with why.
  void Failed(const std::string& what, const std::string& why);
  // A case left out on purpose (no room, no tmpfs, a quick run), with why.
  void Skipped(const std::string& what, const std::string& why);

  std::string Markdown() const;
  int Missed() const;

 private:
  std::vector<Row> rows_;
};

}  // namespace vornis::bench
