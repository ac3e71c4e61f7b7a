/*
 * Moves a highlight over a list laid out in rows and keeps the rows in view around it. Select,
 * Scroll, Reshape and Move adjust Current, Top or the grid roughly and leave the final clamping to
 * Show, so the bounds are settled in one place. On an empty list Move and Scroll return early,
 * since Count - 1 would wrap around.
 */
#include "browser/browser_cursor.h"

#include <algorithm>

namespace vornis {

void BrowserCursor::Show() {
  if (Count == 0) {
    Current = Top = 0;
    return;
  }
  Current = std::min(Current, Count - 1);
  const std::size_t row = Current / Columns;
  if (row < Top) Top = row;
  // With 5 rows in view and Top 0, a highlight in row 7 gives Top 3, the smallest shift that shows
  // it.
  if (row >= Top + Rows) Top = row - Rows + 1;
  // Never leave blank rows at the bottom while earlier rows could fill them.
  const std::size_t total = TotalRows();
  if (total > Rows)
    Top = std::min(Top, total - Rows);
  else
    Top = 0;
}

void BrowserCursor::Select(std::size_t i) {
  Current = i;
  Show();
}

void BrowserCursor::Scroll(long rows) {
  if (Count == 0 || rows == 0) return;
  const std::size_t n = static_cast<std::size_t>(rows < 0 ? -rows : rows);
  const std::size_t last = Count - 1;
  if (rows < 0) {
    Top = Top > n ? Top - n : 0;
    // Scrolling up past the start keeps the column: with 4 columns, entry 6 moved up 3 rows lands
    // on 6 % 4 = 2.
    Current = Current > n * Columns ? Current - n * Columns : Current % Columns;
  } else {
    const std::size_t total = TotalRows();
    Top = std::min(Top + n, total > Rows ? total - Rows : 0);
    Current = std::min(last, Current + n * Columns);
  }
  Show();
}

void BrowserCursor::Reshape(std::size_t columns, std::size_t rows) {
  Columns = std::max<std::size_t>(1, columns);
  Rows = std::max<std::size_t>(1, rows);
  Show();
}

bool BrowserCursor::Move(KeyCode key) {
  if (Count == 0)
    return key == KeyUp || key == KeyDown || key == KeyLeft || key == KeyRight || key == KeyPgUp ||
           key == KeyPgDn || key == KeyHome || key == KeyEnd || key == KeyCtrlPgUp ||
           key == KeyCtrlPgDn;
  const std::size_t last = Count - 1;
  const std::size_t page = Rows * Columns;
  switch (key) {
    case KeyLeft:
      if (Current > 0) --Current;
      break;
    case KeyRight:
      if (Current < last) ++Current;
      break;
    case KeyUp:
      if (Current >= Columns) Current -= Columns;
      break;
    case KeyDown:
      // With 4 columns and 10 entries, Down from entry 7 finds no entry 11 but a later row, so it
      // lands on 9.
      if (Current + Columns <= last)
        Current += Columns;
      else if (Current / Columns < last / Columns)
        Current = last;
      break;
    case KeyPgUp:
      // The view moves with the highlight, so the bar keeps its place on the screen.
      Top = Top > Rows ? Top - Rows : 0;
      Current = Current > page ? Current - page : 0;
      break;
    case KeyPgDn:
      // Top may overshoot the end here; Show pulls it back.
      Top += Rows;
      Current = std::min(last, Current + page);
      break;
    case KeyHome:
    case KeyCtrlPgUp:
      Current = 0;
      break;
    case KeyEnd:
    case KeyCtrlPgDn:
      Current = last;
      break;
    default:
      return false;
  }
  Show();
  return true;
}

}  // namespace vornis
