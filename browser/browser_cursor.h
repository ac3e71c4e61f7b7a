#pragma once
// Where the browser's highlight stands and which rows of the list are in view. The list is
// laid out row by row: entry i stands in row i / Columns, column i % Columns.

#include <cstddef>

#include "common/key_code.h"

namespace vornis {

struct BrowserCursor {
  std::size_t Count = 0;    // entries in the list
  std::size_t Columns = 1;  // entries per row
  std::size_t Rows = 1;     // rows in view
  std::size_t Current = 0;  // the highlighted entry
  std::size_t Top = 0;      // the first row in view

  // Applies a movement key: Left and Right step one entry (wrapping from one row to the next),
  // Up and Down one row (Down onto a shorter last row lands on the last entry), PgUp and PgDn a
  // screenful, Home, End, Ctrl+PgUp and Ctrl+PgDn the first and the last entry. Returns false for
  // any other key.
  bool Move(KeyCode key);
  // Scrolls the view by `rows` rows (up when negative), the highlight moving with it, as far as
  // the list goes.
  void Scroll(long rows);
  // Puts the highlight on entry i (clamped) and scrolls as little as needed to show it.
  void Select(std::size_t i);
  // After the view changed size: keeps the highlight and shows it.
  void Reshape(std::size_t columns, std::size_t rows);

 private:
  std::size_t TotalRows() const { return Count == 0 ? 0 : (Count - 1) / Columns + 1; }
  void Show();
};

}  // namespace vornis
