#pragma once
// Screens in tests: a failed comparison of two screens or cells prints them as a user would
// read them, not as thousands of raw bytes, and a rectangle of a screen reads as lines of text
// to compare with a golden block.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ui/screen.h"

namespace vornis {

// Found by GoogleTest through argument-dependent lookup, so they live beside Screen and Cell.
// A screen prints as its rows under a column ruler, then the cursor.
void PrintTo(const Screen& screen, std::ostream* os);
// A cell prints as its character (and code point) and its attribute.
void PrintTo(const Cell& cell, std::ostream* os);

namespace test {

// The screen's rows under a column ruler, each row numbered, then the cursor.
std::string RulerDump(const Screen& screen);

// Columns x1..x2 of rows y1..y2 as UTF-8, one line a row, each ending in a line feed (the right
// half of a wide character adds nothing).
std::string Region(const Screen& screen, int x1, int y1, int x2, int y2);

// Success when the screens are the same, cell for cell and cursor; else a message with the first
// differing cell (or the cursors) and both screens. For EXPECT_TRUE.
::testing::AssertionResult SameScreen(const Screen& expected, const Screen& actual);

}  // namespace test
}  // namespace vornis
