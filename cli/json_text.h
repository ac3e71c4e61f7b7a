#pragma once
// JSON written straight into text as it is made, with no document in memory: the layout is
// nlohmann::json's dump with an indent of two, byte for byte, and the text is what
// JsonWithoutControls (cli/printable.h) would make of it, so nothing in it acts on a terminal.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace vornis {

class JsonText {
 public:
  // Appends to out. level: how deep the first value stands, each level two blanks further in
  // (a value inside an array that is written elsewhere stands at level 1).
  explicit JsonText(std::string& out, int level = 0) : out_(out), level_(level) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The key of the next value, inside an object: printable ASCII without a quote or a
  // backslash (the program's own words), written as it is.
  void Key(std::string_view key);

  // Any bytes: valid UTF-8 stays (its controls, DEL, C1 and bidirectional controls escaped as
  // \uXXXX, the quote and the backslash as \" and \\), any other byte becomes U+FFFD.
  void String(std::string_view bytes);
  void Number(std::int64_t value);
  void Unsigned(std::uint64_t value);
  void Bool(bool value) { Value(value ? std::string_view("true") : std::string_view("false")); }
  void Null() { Value("null"); }

  template <typename T>
  void Field(std::string_view key, const T& value) {
    Key(key);
    if constexpr (std::is_same_v<T, bool>)
      Bool(value);
    else if constexpr (std::is_same_v<T, std::nullptr_t>)
      Null();
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
      Number(static_cast<std::int64_t>(value));
    else if constexpr (std::is_integral_v<T>)
      Unsigned(static_cast<std::uint64_t>(value));
    else
      String(value);
  }

 private:
  friend void AppendJsonStringText(std::string& out, std::string_view bytes);

  struct Scope {
    bool Object = false;
    bool Any = false;  // a value was written in it
  };
  void Put(const char* text, std::size_t n) { out_.append(text, n); }
  void Put(std::string_view text) { out_.append(text); }
  void Put(char c) { out_.push_back(c); }
  void Escaped(std::string_view bytes);
  void BeforeValue();
  void Value(std::string_view text);
  void Open(char bracket);
  void Close(char bracket);
  // A line's end and the blanks that start the next line at depth.
  void NewLine(std::size_t depth);

  std::string& out_;
  int level_;
  std::array<Scope, 8> scopes_{};  // deep enough for every record the program writes
  std::size_t depth_ = 0;
  bool afterKey_ = false;
};

// The bytes as the text of a JSON string, without the quotes, as JsonText::String writes them.
void AppendJsonStringText(std::string& out, std::string_view bytes);

}  // namespace vornis
