#include "browser/name_search.h"

#include <algorithm>
#include <string>

#include "common/utf8.h"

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

// C0, DEL and C1: a search text holds what a name can show.
bool IsControl(char32_t c) {
  return IsC0Control(c) || (c >= 0x80 && c <= 0x9F);
}

}  // namespace

std::optional<std::size_t> FindName(const FileList& list, std::string_view text, std::size_t from,
                                    bool backward) {
  const std::size_t n = list.Size();
  if (text.empty() || n == 0) return std::nullopt;
  from = std::min(from, n - 1);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = backward ? (from + n - k) % n : (from + k) % n;
    if (list.IsPlaceholder(i)) continue;
    if (Holds(list.NameAt(i), text)) return i;
  }
  return std::nullopt;
}

bool SearchText::Add(char32_t ch) {
  if (IsControl(ch) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  std::string bytes;
  AppendUtf8(bytes, ch);
  if (bytes_.size() + bytes.size() > MaxSearchBytes) return false;
  bytes_ += bytes;
  return true;
}

bool SearchText::AddPasted(std::string_view utf8) {
  bool changed = false;
  while (!utf8.empty() && bytes_.size() < MaxSearchBytes) {
    // A byte that starts no well-formed character is passed over.
    const Utf8Decoded one = DecodeUtf8(utf8);
    utf8.remove_prefix(std::max<std::size_t>(one.Length, 1));
    if (one.Length != 0 && Add(one.Ch)) changed = true;
  }
  return changed;
}

bool SearchText::Backspace() {
  if (bytes_.empty()) return false;
  std::size_t at = bytes_.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(bytes_[at]) & 0xC0) == 0x80) --at;
  bytes_.erase(at);
  return true;
}

}  // namespace vornis
