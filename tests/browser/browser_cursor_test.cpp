// The highlight and the view of the list, as keys and the wheel move them, at the edges where
// a row is short or the top is near.
#include "browser/browser_cursor.h"

#include <gtest/gtest.h>

namespace vornis {
namespace {

// 23 entries in 5 columns: rows 0..3 full, row 4 holding entries 20..22.
BrowserCursor Cursor(std::size_t current, std::size_t top = 0) {
  BrowserCursor c;
  c.Count = 23;
  c.Columns = 5;
  c.Rows = 3;
  c.Current = current;
  c.Top = top;
  return c;
}

TEST(BrowserCursor, DownOntoAShortLastRowTakesItsLastEntry) {
  const struct {
    std::size_t from, to;
  } cases[] = {
      {12, 17},            // a full row below: the same column
      {17, 22},            // column 2 of the short row
      {18, 22},            // column 3 is past the short row's end: its last entry
      {19, 22}, {21, 21},  // on the last row already: nothing moves
  };
  for (const auto& c : cases) {
    BrowserCursor cursor = Cursor(c.from, 1);
    EXPECT_TRUE(cursor.Move(KeyDown));
    EXPECT_EQ(cursor.Current, c.to) << "from " << c.from;
  }
}

TEST(BrowserCursor, TheWheelNearTheTopKeepsTheColumn) {
  const struct {
    std::size_t current, top;
    long rows;
    std::size_t current2, top2;
  } cases[] = {
      {13, 1, -3, 3, 0},  // three rows up from row 2: the top row, column 3 still
      {8, 1, -3, 3, 0},   // fewer rows above than the wheel turns: the top row, its column
      {4, 0, -1, 4, 0},   // at the top already
      {13, 1, -1, 8, 0},  // one row
      {3, 0, 3, 18, 2},   // down: three rows, as far as the view may go
      {18, 2, 3, 22, 2},  // below the last row: its last entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " by " << c.rows);
    BrowserCursor cursor = Cursor(c.current, c.top);
    cursor.Scroll(c.rows);
    EXPECT_EQ(cursor.Current, c.current2);
    EXPECT_EQ(cursor.Top, c.top2);
  }
}

}  // namespace
}  // namespace vornis
