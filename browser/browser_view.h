#pragma once
// How the file browser draws itself inside its window: the list of names in columns of 15,
// the highlight bar, a rule, and the message line on the interior's last row.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_cursor.h"
#include "browser/entry_text.h"
#include "browser/file_list.h"
#include "common/file_entry.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/text_fit.h"

namespace vornis {

constexpr int BrowserColumnWidth = 15;

struct BrowserLayout {
  Rect Interior;
  bool LongNames;  // one entry a row with its details, instead of columns of names
  int Columns;     // columns of names
  int ListRows;    // rows of names
  int FirstX;      // screen column where the first column of names starts
  int RuleY;       // the row between the list and the message line
  int MessageY;
};
BrowserLayout LayoutOf(const Rect& interior, bool longNames = false);
// The entry shown in the cell, if the cell shows one.
std::optional<std::size_t> EntryAt(const BrowserLayout& layout, const BrowserCursor& cursor,
                                   std::size_t count, int x, int y);

// What the last drawing put in the list's rows and from what, so that the next drawing can keep
// the rows that still show the same entries the same way and draw only the others.
struct BrowserRowsDrawn {
  bool Valid = false;
  Rect Interior{};
  bool LongNames = false;
  int FirstX = 0;
  std::size_t Columns = 0;
  std::size_t Rows = 0;
  std::uint64_t ListGeneration = 0;
  std::uint8_t Normal = 0;
  std::uint8_t Highlight = 0;
  std::size_t Top = 0;
  std::size_t Current = 0;
  std::vector<Cell> Cells;  // the list's rows as drawn, one after the other
};

// Draws every cell of the interior; the entries it shows are looked at if they have not been.
// `note`, when not empty, takes the message line's place while the highlight is on the "No Files"
// placeholder; `prompt`, when not empty, takes it whatever is highlighted. With `drawn`, the list
// rows the screen still holds from the last drawing are moved into place instead of drawn again
// (the screen ends the same either way), and `drawn` then describes this drawing. With
// `markOf`, the long-name view shows each entry's mark (browser/match_marks.h) beside its name.
void DrawBrowser(const BrowserLayout& layout, FileList& list, const BrowserCursor& cursor,
                 const LookSettings& look, std::u32string_view note,
                 std::u32string_view prompt = {}, BrowserRowsDrawn* drawn = nullptr,
                 const std::function<std::u32string(const FileEntry&)>* markOf = nullptr);

}  // namespace vornis
