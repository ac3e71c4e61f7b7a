/*
 * Computes where the parts of the browser's interior go, draws them, and maps a screen cell back
 * to an entry. LayoutOf fixes the geometry that both DrawBrowser and EntryAt use, so a click hits
 * what was drawn there. DrawBrowser paints the list rows first, then the rule and the message
 * line. When the caller passes a BrowserRowsDrawn, rows that still show the same thing are copied
 * from its saved cells, and it is refilled from the screen after the rows are done.
 */
#include "browser/browser_view.h"

#include <algorithm>

#include "browser/long_view.h"
#include "ui/cp437.h"
#include "ui/display_name.h"
#include "ui/text_functions.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

// A blank each side of a name keeps neighbouring columns apart under the highlight bar.
constexpr std::size_t NameCells = BrowserColumnWidth - 2;

std::u32string Blanks(int n) {
  return std::u32string(static_cast<std::size_t>(std::max(0, n)), U' ');
}

std::u32string MessageText(const BrowserLayout& layout, const FileEntry& e,
                           std::u32string_view note) {
  const int width = layout.Interior.Width();
  const auto room = [](int n) { return static_cast<std::size_t>(std::max(0, n)); };
  // The note replaces the text only on the placeholder; a real entry shows its name and details
  // even when a note is set.
  if (IsNoFilesPlaceholder(e) && !note.empty()) return U" " + FitCells(note, room(width - 1));
  const std::u32string name = DisplayName(e.Name);
  const std::u32string details = Cp437(EntryDetails(e));
  // The 3 cells are the blank before the name, the one after it and the one at the end: a width of
  // 60 with 30 cells of details leaves 27 for the name.
  const int nameRoom = width - 3 - static_cast<int>(details.size());
  // A narrow window keeps the name and drops the details.
  if (nameRoom < 8) return U" " + FitMiddle(name, room(width - 1));
  return U" " + FitMiddle(name, room(nameRoom)) + U" " + details + U" ";
}

// Row r of the list: blanks across the interior, then the entries of that row.
void DrawListRow(const BrowserLayout& layout, FileList& list, const BrowserCursor& cursor,
                 const LookSettings& look, int r,
                 const std::function<std::u32string(const FileEntry&)>* markOf) {
  const Rect& in = layout.Interior;
  const int y = in.Y1 + r;
  const auto cols = static_cast<std::size_t>(layout.Columns);
  if (layout.LongNames) {
    const std::size_t i = cursor.Top + static_cast<std::size_t>(r);
    const bool shown = i < list.Size();
    std::u32string row = Blanks(in.Width());
    if (shown) {
      const FileEntry& e = list.At(i);
      row = LongEntryRow(e, static_cast<std::size_t>(in.Width()),
                         markOf != nullptr ? (*markOf)(e) : std::u32string());
    }
    // In this view the highlight colours the whole row, and a row past the last entry stays in the
    // normal colour.
    const std::uint8_t attr = shown && i == cursor.Current ? look.ListHighlight : look.ListNormal;
    ScreenWriter::PutAbsolute(in.X1, y, attr, row, in.X2);
    return;
  }
  // The names cover only part of the row, so it is blanked first; otherwise the margins and the
  // places after the last entry would keep old text.
  ScreenWriter::PutAbsolute(in.X1, y, look.ListNormal, Blanks(in.Width()), in.X2);
  // With Top 2 and 5 columns, screen row 1 starts at entry (2 + 1) * 5 = 15.
  const std::size_t first = (cursor.Top + static_cast<std::size_t>(r)) * cols;
  for (std::size_t c = 0; c < cols && first + c < list.Size(); ++c) {
    const std::size_t i = first + c;
    const int x = layout.FirstX + static_cast<int>(c) * BrowserColumnWidth;
    const std::u32string cell = U" " + FitMiddle(EntryLabel(list.At(i)), NameCells) + U" ";
    const std::uint8_t attr = i == cursor.Current ? look.ListHighlight : look.ListNormal;
    ScreenWriter::PutAbsolute(x, y, attr, cell, in.X2);
  }
}

// Guards the direct cell access through Screen::At in RowCells, CanKeepRows and DrawBrowser: the
// list rows must lie wholly within the screen, whose coordinates start at 1.
bool RowsOnScreen(const BrowserLayout& layout) {
  const Rect& in = layout.Interior;
  const Screen& screen = Toolkit::TheScreen();
  return in.X1 >= 1 && in.X2 <= screen.Width() && in.X1 <= in.X2 && in.Y1 >= 1 &&
         in.Y1 + layout.ListRows - 1 <= screen.Height();
}

// The list rows' cells on the screen, row after row.
std::vector<Cell> RowCells(const BrowserLayout& layout) {
  const Screen& screen = Toolkit::TheScreen();
  const Rect& in = layout.Interior;
  std::vector<Cell> cells;
  cells.reserve(static_cast<std::size_t>(in.Width() * layout.ListRows));
  for (int y = in.Y1; y < in.Y1 + layout.ListRows; ++y)
    for (int x = in.X1; x <= in.X2; ++x) cells.push_back(screen.At(x, y));
  return cells;
}

// Whether the last drawing's rows can stand for rows drawn again: drawn from the same entries
// in the same places and colours. Drawing a row overwrites every cell of it, whatever was
// there, and only looks beyond it for the tail of a wide character at either edge, which it
// clears; a screen with such a tail is drawn in full.
bool CanKeepRows(const BrowserRowsDrawn& d, const BrowserLayout& layout, const FileList& list,
                 const LookSettings& look) {
  const Rect& in = layout.Interior;
  // Top and Current are not compared: DrawBrowser copes with a changed Top by taking rows from
  // their old place, and with a moved highlight by redrawing the rows it left and entered.
  if (!d.Valid || !(d.Interior == in) || d.LongNames != layout.LongNames ||
      d.FirstX != layout.FirstX || d.Columns != static_cast<std::size_t>(layout.Columns) ||
      d.Rows != static_cast<std::size_t>(layout.ListRows) ||
      d.ListGeneration != list.Generation() || d.Normal != look.ListNormal ||
      d.Highlight != look.ListHighlight || !RowsOnScreen(layout))
    return false;
  const Screen& screen = Toolkit::TheScreen();
  for (int y = in.Y1; y < in.Y1 + layout.ListRows; ++y) {
    if (in.X1 > 1 && screen.At(in.X1, y).Ch == WideTail) return false;
    if (in.X2 < screen.Width() && screen.At(in.X2 + 1, y).Ch == WideTail) return false;
  }
  return true;
}

}  // namespace

BrowserLayout LayoutOf(const Rect& interior, bool longNames) {
  BrowserLayout l{};
  l.Interior = interior;
  l.LongNames = longNames;
  // An interior 78 wide holds 78 / 15 = 5 columns; the 3 cells left over are split, so FirstX is
  // X1 + 1. A width below 15 still gets one column, which keeps later divisions by Columns valid.
  l.Columns = longNames ? 1 : std::max(1, interior.Width() / BrowserColumnWidth);
  // Two rows are set aside for the rule and the message line, but at least one list row remains.
  l.ListRows = std::max(1, interior.Height() - 2);
  l.FirstX = longNames ? interior.X1
                       : interior.X1 +
                             std::max(0, (interior.Width() - l.Columns * BrowserColumnWidth) / 2);
  l.MessageY = interior.Y2;
  l.RuleY = interior.Y2 - 1;
  return l;
}

std::optional<std::size_t> EntryAt(const BrowserLayout& layout, const BrowserCursor& cursor,
                                   std::size_t count, int x, int y) {
  const Rect& in = layout.Interior;
  if (y < in.Y1 || y >= in.Y1 + layout.ListRows || x < in.X1 || x > in.X2) return std::nullopt;
  std::size_t column = 0;
  if (!layout.LongNames) {
    // Needed before the division: one cell left of FirstX gives -1 / 15, which truncates to 0 and
    // would pass for the first column.
    if (x < layout.FirstX) return std::nullopt;
    column = static_cast<std::size_t>((x - layout.FirstX) / BrowserColumnWidth);
    if (column >= static_cast<std::size_t>(layout.Columns)) return std::nullopt;
  }
  const std::size_t i = (cursor.Top + static_cast<std::size_t>(y - in.Y1)) *
                            static_cast<std::size_t>(layout.Columns) +
                        column;
  // Places after the last entry in a partly filled row, and rows below it, show nothing to click.
  if (i >= count) return std::nullopt;
  return i;
}

void DrawBrowser(const BrowserLayout& layout, FileList& list, const BrowserCursor& cursor,
                 const LookSettings& look, std::u32string_view note, std::u32string_view prompt,
                 BrowserRowsDrawn* drawn,
                 const std::function<std::u32string(const FileEntry&)>* markOf) {
  const Rect& in = layout.Interior;
  const int width = in.Width();
  const auto cols = static_cast<std::size_t>(layout.Columns);
  const auto rows = static_cast<std::size_t>(layout.ListRows);
  // Decided before the first row is drawn, because the check reads the screen as the last drawing
  // left it.
  const bool keep = drawn != nullptr && CanKeepRows(*drawn, layout, list, look);
  Screen& screen = Toolkit::TheScreen();
  const auto rowCells = static_cast<std::size_t>(width);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t row = cursor.Top + r;
    // A kept row shows the same entries, and the highlight neither leaves nor enters it.
    const bool same = keep && row >= drawn->Top && row < drawn->Top + rows &&
                      row != cursor.Current / cols && row != drawn->Current / cols;
    if (!same) {
      DrawListRow(layout, list, cursor, look, static_cast<int>(r), markOf);
      continue;
    }
    // Copied from the saved cells and not from the screen, where this loop may already have
    // overwritten the source row. If the last drawing had Top 10 and Top is now 11, list row 12
    // comes from saved row 2 and goes to screen row 1.
    const Cell* from = &drawn->Cells[(row - drawn->Top) * rowCells];
    const int y = in.Y1 + static_cast<int>(r);
    for (std::size_t x = 0; x < rowCells; ++x) screen.At(in.X1 + static_cast<int>(x), y) = from[x];
  }
  if (drawn != nullptr) {
    // The snapshot is taken after all rows are in place, so it holds kept and redrawn rows alike.
    // Rows partly off the screen cannot be read back, so the record is marked invalid and the next
    // drawing is a full one.
    if (RowsOnScreen(layout)) {
      *drawn = {true,
                in,
                layout.LongNames,
                layout.FirstX,
                cols,
                rows,
                list.Generation(),
                look.ListNormal,
                look.ListHighlight,
                cursor.Top,
                cursor.Current,
                RowCells(layout)};
    } else {
      drawn->Valid = false;
    }
  }
  // With an interior 2 rows high, the rule's row is also the only list row, so the rule is left
  // out and the names stay.
  if (layout.RuleY > in.Y1 + layout.ListRows - 1) {
    const std::u32string rule(static_cast<std::size_t>(width), Cp437Glyph(0xC4));
    ScreenWriter::PutAbsolute(in.X1, layout.RuleY, look.ListFrame, rule, in.X2);
  }
  if (layout.MessageY > layout.RuleY) {
    // Current must be a valid index whenever the list is not empty; an empty list is described by
    // the placeholder instead.
    const FileEntry current = list.Empty() ? NoFilesPlaceholder() : list.At(cursor.Current);
    const std::u32string text =
        FitCells(prompt.empty() ? MessageText(layout, current, note) : std::u32string(prompt),
                 static_cast<std::size_t>(width));
    ScreenWriter::PutAbsolute(in.X1, layout.MessageY, look.ListMessage, text, in.X2);
  }
}

}  // namespace vornis
