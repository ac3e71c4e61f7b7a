#pragma once
// A string with a declared maximum length: assigning a longer value keeps only its first
// characters up to that length. Characters are bytes (code page 437 or raw name bytes).

#include <cstddef>
#include <string>
#include <string_view>

namespace vornis {

template <std::size_t MaxLength>
class CountedString {
 public:
  static constexpr std::size_t Capacity = MaxLength;

  CountedString() = default;
  CountedString(std::string_view s) { Assign(s); }  // NOLINT: assignment-like on purpose
  CountedString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }

  void Assign(std::string_view s) { text_.assign(s.substr(0, MaxLength)); }
  // Appends one character; a full string drops it.
  void Append(char c) {
    if (text_.size() < MaxLength) text_.push_back(c);
  }
  void Clear() { text_.clear(); }

  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](std::size_t i) const { return text_[i]; }

  friend bool operator==(const CountedString& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
};

}  // namespace vornis
