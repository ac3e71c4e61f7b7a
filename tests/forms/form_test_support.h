#pragma once
// Small helpers shared by the form tests.

#include <string>

#include "ui/screen.h"

namespace vornis::testing {

// "" when the screens are the same, else the first differing cell and both rows.
inline std::string FirstDifference(const Screen& a, const Screen& b) {
  if (a.CursorX != b.CursorX || a.CursorY != b.CursorY || a.CursorVisible != b.CursorVisible)
    return "cursor differs";
  for (int y = 1; y <= ScreenHeight; ++y)
    for (int x = 1; x <= ScreenWidth; ++x)
      if (!(a.At(x, y) == b.At(x, y)))
        return "cell (" + std::to_string(x) + "," + std::to_string(y) + ")\n" + a.RowText(y) +
               "\n" + b.RowText(y);
  return "";
}

}  // namespace vornis::testing
