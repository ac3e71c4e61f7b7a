#include "cli/json_text.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>

#include "common/utf8.h"

namespace vornis {
namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// Printable ASCII that stands in a JSON string as it is, one entry a byte.
constexpr std::array<bool, 256> PlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
  return plain;
}();

constexpr bool Plain(unsigned char b) {
  return PlainBytes[b];
}

// A line's end and the blanks of the deepest line written.
constexpr std::string_view LineStart =
    "\n                                                                ";

}  // namespace

void JsonText::Escaped(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // The common case: a run of printable ASCII, copied at once.
    std::size_t run = i;
    while (run < bytes.size() && Plain(static_cast<unsigned char>(bytes[run]))) ++run;
    Put(bytes.data() + i, run - i);
    i = run;
    if (i == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[i]);
    bool escaped = false;  // the code point is written as \uXXXX
    char32_t escape = 0;
    std::size_t length = 1;
    if (b < 0x80) {
      // As nlohmann::json escapes them; DEL as JsonWithoutControls does.
      switch (b) {
        case '"':
          Put("\\\"", 2);
          break;
        case '\\':
          Put("\\\\", 2);
          break;
        case '\b':
          Put("\\b", 2);
          break;
        case '\t':
          Put("\\t", 2);
          break;
        case '\n':
          Put("\\n", 2);
          break;
        case '\f':
          Put("\\f", 2);
          break;
        case '\r':
          Put("\\r", 2);
          break;
        default:
          escaped = true;
          escape = b;
      }
    } else if (const Utf8Decoded d = DecodeUtf8(bytes.substr(i)); d.Length == 0) {
      Put("\xEF\xBF\xBD", 3);  // U+FFFD for a byte that is not part of valid UTF-8
    } else {
      length = d.Length;
      if (IsUnsafeInOutput(d.Ch)) {
        escaped = true;
        escape = d.Ch;  // every such code point lies below U+10000
      } else {
        Put(bytes.data() + i, d.Length);
      }
    }
    if (escaped) {
      const char text[6] = {'\\',
                            'u',
                            HexDigits[(escape >> 12) & 15],
                            HexDigits[(escape >> 8) & 15],
                            HexDigits[(escape >> 4) & 15],
                            HexDigits[escape & 15]};
      Put(text, sizeof text);
    }
    i += length;
  }
}

void AppendJsonStringText(std::string& out, std::string_view bytes) {
  JsonText(out).Escaped(bytes);
}

void JsonText::NewLine(std::size_t depth) {
  const std::size_t blanks = 2 * (static_cast<std::size_t>(level_) + depth);
  if (blanks < LineStart.size()) {
    Put(LineStart.data(), 1 + blanks);
  } else {
    Put('\n');
    for (std::size_t i = 0; i < blanks; ++i) Put(' ');
  }
}

void JsonText::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (depth_ == 0) return;
  Scope& s = scopes_[depth_ - 1];
  assert(!s.Object);
  if (s.Any) Put(',');
  s.Any = true;
  NewLine(depth_);
}

void JsonText::Key(std::string_view key) {
  assert(depth_ > 0 && scopes_[depth_ - 1].Object && !afterKey_);
  // Keys are the program's own words: printable ASCII, nothing to escape.
  assert(std::all_of(key.begin(), key.end(),
                     [](char c) { return Plain(static_cast<unsigned char>(c)); }));
  Scope& s = scopes_[depth_ - 1];
  // The comma, the line's start, the key and its colon, put together and appended at once.
  char text[160];
  const std::size_t blanks = 2 * (static_cast<std::size_t>(level_) + depth_);
  if (blanks + key.size() + 6 > sizeof text || blanks >= LineStart.size()) {
    if (s.Any) Put(',');
    NewLine(depth_);
    Put('"');
    Put(key);
    Put("\": ", 3);
  } else {
    std::size_t n = 0;
    if (s.Any) text[n++] = ',';
    std::memcpy(text + n, LineStart.data(), 1 + blanks);
    n += 1 + blanks;
    text[n++] = '"';
    std::memcpy(text + n, key.data(), key.size());
    n += key.size();
    std::memcpy(text + n, "\": ", 3);
    Put(text, n + 3);
  }
  s.Any = true;
  afterKey_ = true;
}

void JsonText::Value(std::string_view text) {
  BeforeValue();
  Put(text);
}

void JsonText::String(std::string_view bytes) {
  BeforeValue();
  Put('"');
  Escaped(bytes);
  Put('"');
}

void JsonText::Number(std::int64_t value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  Value(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void JsonText::Unsigned(std::uint64_t value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  Value(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void JsonText::Open(char bracket) {
  BeforeValue();
  assert(depth_ < scopes_.size());
  Put(bracket);
  scopes_[depth_++] = Scope{bracket == '{', false};
}

void JsonText::Close(char bracket) {
  assert(depth_ > 0 && !afterKey_);
  const Scope s = scopes_[--depth_];
  // An empty one stays on its line: {} or [].
  if (s.Any) NewLine(depth_);
  Put(bracket);
}

}  // namespace vornis
