#pragma once
// A window that lists the keys of the place it was opened from, one line a key: the keys in the
// hot-key colour, then what they do. Any key closes it, as does a click on its close icon or
// outside it; the screen under it comes back.

#include <span>
#include <string_view>

namespace vornis {

struct HelpLine {
  std::string_view Keys;  // code page 437 text, as all the lines
  std::string_view What;
};

void ShowHelp(std::string_view title, std::span<const HelpLine> lines);

}  // namespace vornis
