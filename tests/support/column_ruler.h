#pragma once
// The ruler over a screen dump: a dot a column, "+" every fifth, the tens digit every tenth.

#include <string>

namespace vornis::test {

inline std::string ColumnRuler(int cols) {
  std::string ruler;
  for (int c = 1; c <= cols; ++c)
    ruler += c % 10 == 0 ? static_cast<char>('0' + (c / 10) % 10) : (c % 5 == 0 ? '+' : '.');
  return ruler;
}

}  // namespace vornis::test
