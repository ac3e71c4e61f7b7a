#pragma once
// `info --json`: one object per file.

#include <nlohmann/json.hpp>

#include "cli/file_report.h"

namespace vornis {

nlohmann::ordered_json InfoJson(const FileReport& report);

// The header title as text: ASCII and JIS X 0201 katakana (the header's character set), any
// other byte as U+FFFD, trailing blanks and zero bytes removed.
std::string HeaderTitle(const ImageFacts& facts);

}  // namespace vornis
