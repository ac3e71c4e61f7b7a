#pragma once
// A message box of texts broken into lines at blanks, for the keys whose outcome is a sentence
// or two of names and numbers (join, patch).

#include <cstddef>
#include <string>
#include <vector>

namespace vornis {

// Lines of at most width cells, each with a blank before and after, broken at blanks; a word
// too long is cut in its middle.
std::vector<std::u32string> WrappedLines(const std::u32string& text, std::size_t width);

// A single-line box: a blank line, each text's lines, a blank line; waits for a key, then
// drops the keys typed meanwhile.
void ShowWrappedBox(const char* title, const std::vector<std::u32string>& texts, std::size_t width);

}  // namespace vornis
