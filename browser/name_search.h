#pragma once
// Finding an entry by a piece of its name, for the browser's incremental search.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "browser/file_list.h"

namespace vornis {

// The first place from `from` on, going round past the end (backward: from `from` down, round
// past the start), whose name holds `text`, letters compared without regard to their ASCII
// case and every other character exactly. The "No Files" line names nothing and is never
// found; nor is anything for an empty text.
std::optional<std::size_t> FindName(const FileList& list, std::string_view text, std::size_t from,
                                    bool backward = false);

// No name is longer than this many bytes, so a longer search text could never be found.
constexpr std::size_t MaxSearchBytes = 255;

// The text of a search, UTF-8, never longer than MaxSearchBytes: what would make it longer is
// ignored, and so is every control character.
class SearchText {
 public:
  const std::string& Bytes() const { return bytes_; }
  bool Empty() const { return bytes_.empty(); }
  // Each returns whether the text changed.
  bool Add(char32_t ch);
  // Pasted text: its characters in turn, as typed; what is not valid UTF-8 is left out.
  bool AddPasted(std::string_view utf8);
  // Takes the last character back.
  bool Backspace();

 private:
  std::string bytes_;
};

}  // namespace vornis
