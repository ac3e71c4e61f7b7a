#pragma once
// The one table the benchmarks print: a row per figure, with its reference, their ratio and
// the goal it is held to.

#include <string>
#include <vector>

namespace vornis::bench {

enum class Verdict { None, Met, Missed };

struct Row {
  std::string What;
  std::string Value;
  std::string Reference;  // what the value is set against, with its figure; empty for none
  std::string Ratio;
  std::string Goal;
  Verdict Result = Verdict::None;
};

class Report {
 public:
  void Section(std::string title) { rows_.push_back({"**" + title + "**", "", "", "", "", {}}); }
  void Add(Row row) { rows_.push_back(std::move(row)); }
  // A measurement that could not be taken, with why.
  void Failed(const std::string& what, const std::string& why);

  std::string Markdown() const;
  int Missed() const;

 private:
  std::vector<Row> rows_;
};

Verdict Check(bool met);

}  // namespace vornis::bench
