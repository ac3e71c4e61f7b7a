// A drawing that keeps the list rows the screen still holds must leave the screen exactly as
// drawing every row again would, whatever moved, whatever was written over the rows meanwhile.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_view.h"
#include "browser/file_list.h"
#include "tests/support/screen_print.h"
#include "tests/support/scripted_console.h"
#include "ui/look_settings.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

// Steps besides the movement keys.
constexpr KeyCode WriteOver = -1;    // something else writes into the list's rows
constexpr KeyCode SortAgain = -2;    // the list is sorted by extension, descending
constexpr KeyCode TailOutside = -3;  // the tail of a wide character just right of the interior
constexpr KeyCode TailAtStart = -4;  // a wide character from just left of the interior into it

std::vector<FileEntry> Entries(int n) {
  std::vector<FileEntry> out = {{"..", AttrDirectory, 0, 0, 1}};
  for (int i = 1; i < n; ++i) {
    std::string name = "f" + std::to_string(i) + (i % 3 == 0 ? ".smc" : ".sfc");
    if (i % 7 == 0) name = "a long name of entry " + std::to_string(i) + ".smc";
    if (i % 11 == 0) name = "\xe6\x97\xa5\xe6\x9c\xac" + std::to_string(i) + ".smc";
    const std::uint8_t attr = i % 5 == 0 ? AttrDirectory : AttrArchive;
    out.push_back({name, attr, 0, static_cast<std::uint32_t>(i), i + 1});
  }
  return out;
}

TEST(BrowserView, KeptRowsLeaveTheScreenAsDrawingEveryRow) {
  struct Case {
    const char* what;
    Rect interior;
    int entries;
    std::vector<KeyCode> steps;
    bool longNames = false;
  };
  const std::vector<KeyCode> downs(40, KeyDown);
  const std::vector<Case> cases = {
      {"downs scrolling row by row", {2, 3, 79, 22}, 500, downs},
      {"within the page",
       {2, 3, 79, 22},
       500,
       {KeyRight, KeyRight, KeyDown, KeyLeft, KeyUp, KeyDown, KeyDown}},
      {"pages, ends and back",
       {2, 3, 79, 22},
       500,
       {KeyPgDn, KeyUp, KeyPgUp, KeyEnd, KeyUp, KeyUp, KeyHome, KeyDown}},
      {"ups scrolling back", {2, 3, 79, 22}, 500, {KeyEnd, KeyUp, KeyUp, KeyUp, KeyLeft, KeyUp}},
      {"written over between keys",
       {2, 3, 79, 22},
       500,
       {KeyDown, WriteOver, KeyDown, KeyRight, WriteOver, KeyRight}},
      {"sorted again between keys", {2, 3, 79, 22}, 500, {KeyDown, KeyDown, SortAgain, KeyDown}},
      {"a wide character beside the interior",
       {2, 3, 78, 22},
       500,
       {KeyDown, TailOutside, KeyDown, TailAtStart, KeyDown}},
      {"a short list", {2, 3, 79, 22}, 12, {KeyDown, KeyDown, KeyUp, KeyEnd, KeyHome}},
      {"a narrow window", {10, 5, 40, 12}, 60, downs},
      {"a window one row high", {5, 5, 40, 5}, 60, {KeyRight, KeyRight, KeyDown, KeyUp}},
      {"long names, downs", {2, 3, 79, 22}, 500, downs, true},
      {"long names, pages and a sort",
       {2, 3, 79, 22},
       500,
       {KeyPgDn, KeyUp, SortAgain, KeyDown, WriteOver, KeyEnd, KeyPgUp},
       true},
      {"long names in a narrow window", {10, 5, 40, 12}, 60, downs, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ToolkitFixture tk;
    Screen& screen = Toolkit::TheScreen();
    const LookSettings& look = CurrentLook();
    FileList list;
    list.Assign(Entries(c.entries));
    const BrowserLayout layout = LayoutOf(c.interior, c.longNames);
    BrowserCursor cursor;
    cursor.Count = list.Size();
    cursor.Reshape(static_cast<std::size_t>(layout.Columns),
                   static_cast<std::size_t>(layout.ListRows));
    BrowserRowsDrawn drawn;
    DrawBrowser(layout, list, cursor, look, U"", U"", &drawn);
    for (const KeyCode step : c.steps) {
      if (step == WriteOver) {
        screen.At(c.interior.X1 + 3, c.interior.Y1 + 4) = {U'X', 0x4F};
      } else if (step == SortAgain) {
        list.Sort({SortKey::Ext, true});
      } else if (step == TailAtStart) {
        screen.At(c.interior.X1 - 1, c.interior.Y1 + 4) = {U'\u65e5', 0x07};
        screen.At(c.interior.X1, c.interior.Y1 + 4) = {WideTail, 0x07};
      } else if (step == TailOutside) {
        screen.At(c.interior.X2 + 1, c.interior.Y1 + 2) = {WideTail, 0x07};
      } else {
        cursor.Move(step);
      }
      const Screen before = screen;
      DrawBrowser(layout, list, cursor, look, U"", U"");
      const Screen full = screen;
      screen = before;
      DrawBrowser(layout, list, cursor, look, U"", U"", &drawn);
      ASSERT_TRUE(test::SameScreen(full, screen)) << "after step " << step;
    }
  }
}

}  // namespace
}  // namespace vornis
