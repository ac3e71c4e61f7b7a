#pragma once
// `info --json`: one object per file.

#include <string>

#include "cli/file_report.h"
#include "cli/json_text.h"

namespace vornis {

// The report's object, written where json stands.
void WriteInfoJson(JsonText& json, const FileReport& report);

// The records written to standard output one by one as they are made, so a batch of any
// length holds one record at a time: the same text as the whole array dumped by nlohmann::json
// with an indent of two, every control escaped.
class JsonRecordsOut {
 public:
  void Add(const FileReport& report);
  // The array's end ("[]" when no record came).
  void Finish();

 private:
  bool any_ = false;
  std::string text_;  // one record's, its room kept from one to the next
};

// The header title as text: ASCII and JIS X 0201 katakana (the header's character set), any
// other byte as U+FFFD, trailing blanks and zero bytes removed.
std::string HeaderTitle(const ImageFacts& facts);

}  // namespace vornis
