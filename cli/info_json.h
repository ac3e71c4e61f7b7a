#pragma once
// `info --json`: one object per file.

#include <nlohmann/json.hpp>

#include "cli/file_report.h"

namespace vornis {

nlohmann::ordered_json InfoJson(const FileReport& report);

// The records written to standard output one by one as they are made, so a batch of any
// length holds one record at a time: the same text as the whole array dumped with an indent
// of two, every control escaped.
class JsonRecordsOut {
 public:
  void Add(const nlohmann::ordered_json& record);
  // The array's end ("[]" when no record came).
  void Finish();

 private:
  bool any_ = false;
};

// The header title as text: ASCII and JIS X 0201 katakana (the header's character set), any
// other byte as U+FFFD, trailing blanks and zero bytes removed.
std::string HeaderTitle(const ImageFacts& facts);

}  // namespace vornis
