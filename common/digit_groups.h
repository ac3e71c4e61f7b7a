#pragma once
// Counts and sizes as people read them: the digits in groups of three ("1,048,576").

#include <cstdint>
#include <string>

namespace vornis {

inline std::string GroupDigits(std::int64_t n) {
  const bool negative = n < 0;
  // The magnitude as unsigned, so that the smallest value has one too.
  std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::string out;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), static_cast<char>('0' + m % 10));
    m /= 10;
    ++digits;
  } while (m != 0);
  if (negative) out.insert(out.begin(), '-');
  return out;
}

}  // namespace vornis
