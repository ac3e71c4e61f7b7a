/*
 * Holds a counter for each outcome at the same index as its wording, with failures counted apart,
 * and builds the total and the closing line from them.
 */
#include "cli/batch_summary.h"

#include <cstdio>

#include "common/digit_groups.h"

namespace vornis {

BatchSummary::BatchSummary(std::initializer_list<std::string_view> outcomes)
    : names_(outcomes.begin(), outcomes.end()), counts_(outcomes.size(), 0) {}

std::size_t BatchSummary::Files() const {
  std::size_t n = failed_;
  for (const std::size_t c : counts_) n += c;
  return n;
}

std::string BatchSummary::Line() const {
  std::string line;
  const auto add = [&](std::size_t n, std::string_view what) {
    if (!line.empty()) line += ", ";
    line += GroupDigits(static_cast<std::int64_t>(n));
    line += ' ';
    line += what;
  };
  for (std::size_t i = 0; i < names_.size(); ++i) add(counts_[i], names_[i]);
  add(failed_, "failed");
  return line;
}

void BatchSummary::PrintIfMany() const {
  // Failures count here too: one file converted and one failed make 2, so the line is printed.
  if (Files() <= 1) return;
  // Whatever standard output still holds goes first, so that the sum comes last in a log.
  std::fflush(stdout);
  const std::string line = Line() + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vornis
