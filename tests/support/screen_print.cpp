#include "tests/support/screen_print.h"

#include <cstdio>

#include "tests/support/column_ruler.h"

namespace vornis {
namespace {

std::string CellText(const Cell& cell) {
  std::string glyph;
  if (cell.Ch == WideTail) {
    glyph = "right half of a wide character";
  } else {
    glyph = "'";
    AppendUtf8(glyph, cell.Ch);
    glyph += "'";
  }
  char codes[48];
  std::snprintf(codes, sizeof codes, " U+%04X attr 0x%02X", static_cast<unsigned>(cell.Ch),
                static_cast<unsigned>(cell.Attr));
  return glyph + codes;
}

std::string CursorText(const Screen& s) {
  return "cursor " + std::to_string(s.CursorX) + "," + std::to_string(s.CursorY) +
         (s.CursorVisible ? " visible" : " hidden");
}

}  // namespace

void PrintTo(const Screen& screen, std::ostream* os) {
  *os << "\n" << test::RulerDump(screen);
}

void PrintTo(const Cell& cell, std::ostream* os) {
  *os << CellText(cell);
}

namespace test {

std::string RulerDump(const Screen& screen) {
  std::string out = "    " + ColumnRuler(screen.Width()) + "\n";
  char label[16];
  for (int y = 1; y <= screen.Height(); ++y) {
    std::snprintf(label, sizeof label, "%3d|", y);
    out += label + screen.RowText(y) + "|\n";
  }
  return out + CursorText(screen) + "\n";
}

std::string Region(const Screen& screen, int x1, int y1, int x2, int y2) {
  std::string out;
  for (int y = y1; y <= y2; ++y) out += screen.Text(x1, x2, y) + "\n";
  return out;
}

::testing::AssertionResult SameScreen(const Screen& expected, const Screen& actual) {
  std::string what;
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
    what = "the sizes differ: expected " + std::to_string(expected.Width()) + " x " +
           std::to_string(expected.Height()) + ", got " + std::to_string(actual.Width()) + " x " +
           std::to_string(actual.Height());
  for (int y = 1; y <= expected.Height() && what.empty(); ++y)
    for (int x = 1; x <= expected.Width() && what.empty(); ++x)
      if (!(expected.At(x, y) == actual.At(x, y)))
        what = "first difference at cell " + std::to_string(x) + "," + std::to_string(y) +
               ": expected " + CellText(expected.At(x, y)) + ", got " + CellText(actual.At(x, y));
  if (what.empty() && (expected.CursorX != actual.CursorX || expected.CursorY != actual.CursorY ||
                       expected.CursorVisible != actual.CursorVisible))
    what = "the cursors differ: expected " + CursorText(expected) + ", got " + CursorText(actual);
  if (what.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << "\nexpected:\n"
                                       << RulerDump(expected) << "got:\n"
                                       << RulerDump(actual);
}

}  // namespace test
}  // namespace vornis
