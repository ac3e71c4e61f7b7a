#include "browser/name_search.h"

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

// The UTF-8 form of a character.
std::string Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

// The character at the start of text and its length in bytes; length 0 when the bytes there
// are no valid UTF-8 (then one byte is skipped).
std::pair<char32_t, std::size_t> DecodeOne(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t len = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, min = 0x10000;
  }
  if (len == 0 || text.size() < len) return {0, 0};
  char32_t c = lead & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, len};
}

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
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
  const std::string bytes = Encode(ch);
  if (bytes_.size() + bytes.size() > MaxSearchBytes) return false;
  bytes_ += bytes;
  return true;
}

bool SearchText::AddPasted(std::string_view utf8) {
  bool changed = false;
  while (!utf8.empty() && bytes_.size() < MaxSearchBytes) {
    const auto [ch, len] = DecodeOne(utf8);
    utf8.remove_prefix(std::max<std::size_t>(len, 1));
    if (len != 0 && Add(ch)) changed = true;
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
