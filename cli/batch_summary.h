#pragma once
// What a command over many files says of each and of them all: the per-file lines as the user
// asked for them (Verbosity), and the last line that sums the batch up on standard error,
// "499 converted, 1,501 already in that layout, 0 failed", with the exit status that follows
// from it. convert, rename, patch, join and audit share this shape: each names its outcomes,
// and "failed" always comes last.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

enum class Verbosity {
  Quiet,    // no per-file lines; errors and the summary only
  Normal,   // a line for each file acted on, and for each that failed
  Verbose,  // also one for each file passed over ("NAME: already MGD")
};

class BatchSummary {
 public:
  // The outcomes that are no failure, as the line words them ("converted", "already in that
  // layout"); Count takes their index.
  BatchSummary(std::initializer_list<std::string_view> outcomes);

  void Count(std::size_t outcome) { ++counts_.at(outcome); }
  void Fail() { ++failed_; }
  // A file failed without its own line (a fault of the whole command, a database that could
  // not be read): the exit status is 1 whatever the counts say.
  void FailWhole() { failedWhole_ = true; }

  std::size_t Failed() const { return failed_; }
  // Every file counted, failures included.
  std::size_t Files() const;
  // "499 converted, 1,501 already in that layout, 0 failed".
  std::string Line() const;
  // The line on standard error, when the batch held more than one file.
  void PrintIfMany() const;
  // 0 when nothing failed, else 1.
  int ExitStatus() const { return failed_ == 0 && !failedWhole_ ? 0 : 1; }

 private:
  std::vector<std::string> names_;
  std::vector<std::size_t> counts_;
  std::size_t failed_ = 0;
  bool failedWhole_ = false;
};

}  // namespace vornis
