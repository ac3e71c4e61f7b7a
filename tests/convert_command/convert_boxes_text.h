#pragma once
// The conversion command's two error boxes as they read on the screen, for the tests that meet
// them: the frame at columns 23-56, rows 7-16, the OK button with its shadow.

#include <string>

#include "tests/support/screen_print.h"
#include "ui/screen.h"

namespace vornis::convert_test {

// The box's rectangle of the screen, as text.
inline std::string ErrorBoxText(const Screen& s) {
  return test::Region(s, 23, 7, 56, 16);
}

inline const std::string NotAnImageBox =
    "┌──────── Convert Error: ────────┐\n"
    "│                                │\n"
    "│ The item you selected is not a │\n"
    "│ recognizable cartridge format. │\n"
    "│                                │\n"
    "│ Check the file and try again.  │\n"
    "│                                │\n"
    "│              OK  ▄             │\n"
    "│             ▀▀▀▀▀▀             │\n"
    "└────────────────────────────────┘\n";

inline const std::string SameFileBox =
    "┌──────── Convert Error: ────────┐\n"
    "│                                │\n"
    "│ This image already has the     │\n"
    "│ name of the layout you chose.  │\n"
    "│                                │\n"
    "│ Nothing was written.           │\n"
    "│                                │\n"
    "│              OK  ▄             │\n"
    "│             ▀▀▀▀▀▀             │\n"
    "└────────────────────────────────┘\n";

// Where either box puts the cursor: the hot key of its OK button.
constexpr int BoxCursorX = 38, BoxCursorY = 14;

}  // namespace vornis::convert_test
