#include "ui/browser/name_search.h"

#include <algorithm>

namespace vornis {
namespace {

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Holds(std::string_view name, std::string_view text) {
  const auto at = std::search(name.begin(), name.end(), text.begin(), text.end(),
                              [](char a, char b) { return Fold(a) == Fold(b); });
  return at != name.end();
}

}  // namespace

std::optional<std::size_t> FindName(const FileList& list, std::string_view text, std::size_t from) {
  const std::size_t n = list.Size();
  if (text.empty() || n == 0) return std::nullopt;
  from = std::min(from, n - 1);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (from + k) % n;
    if (list.IsPlaceholder(i)) continue;
    if (Holds(list.NameAt(i), text)) return i;
  }
  return std::nullopt;
}

}  // namespace vornis
