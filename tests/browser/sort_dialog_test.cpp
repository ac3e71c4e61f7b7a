#include "browser/sort_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_console.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

using test::ScriptExhausted;
using test::ToolkitFixture;

// The screen as the browser leaves it: the shade, and a window over rows 2-23.
void PaintBrowserScreen(ToolkitWindow& w) {
  ScreenWriter::FillWholeScreen(0x0F, 0xB1);
  w.SetFrame(1, 2, 80, 23, FrameStyle::Double);
  w.Draw();
  ScreenWriter::WriteTextAt(30, 5, 0x1F, "GAME.SMC");
}

TEST(SortDialog, DrawsItsFrameCaptionAndOpensOnTheChoice) {
  ToolkitFixture tk;
  ToolkitWindow browser;
  PaintBrowserScreen(browser);
  SortOrder choice{SortKey::Size, true};
  EXPECT_THROW(RunSortDialog(choice), ScriptExhausted);
  const Screen& s = tk.Console.Presented();
  // The frame at columns 25-58, rows 2-15, over the browser's window; nothing drawn outside it.
  EXPECT_EQ(test::Region(s, 24, 1, 59, 16),
            "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n"
            "═┌─────Directory Sort Options─────┐═\n"
            " │                                │ \n"
            " │  Sort on:        Sort Order:   │ \n"
            " │  ( ) Natural DOS ( ) Ascending │ \n"
            " │  ( ) Name        (∙) Descending│ \n"
            " │  ( ) Ext                       │ \n"
            " │  (∙) Size                      │ \n"
            " │  ( ) Time                      │ \n"
            " │                                │ \n"
            " │                                │ \n"
            " │       OK   ▄      Cancel ▄     │ \n"
            " │     ▀▀▀▀▀▀▀▀      ▀▀▀▀▀▀▀▀     │ \n"
            " │                                │ \n"
            " └────────────────────────────────┘ \n"
            "                                    \n");
  const LookSettings& look = CurrentLook();
  EXPECT_EQ(s.At(25, 2).Attr, look.DialogFrame);
  // The chosen key is the focused line, its hot letter marked; the other lines' letters too.
  EXPECT_EQ(s.At(32, 8).Attr, look.FieldFocusedHotKey);
  EXPECT_EQ(s.At(33, 8).Attr, look.FieldFocused);
  EXPECT_EQ(s.At(35, 5).Attr, look.FieldHotKey);
  EXPECT_EQ(s.At(36, 5).Attr, look.FieldNormal);
  // The cursor on the focused line's mark.
  EXPECT_EQ(s.CursorX, 29);
  EXPECT_EQ(s.CursorY, 8);
}

TEST(SortDialog, ClicksChooseLinesAndPressButtonsAndNothingElse) {
  struct Case {
    const char* what;
    std::vector<MouseEvent> clicks;  // then Esc, should the dialog still be open
    bool accepted;
    bool ended;  // by a click
    SortOrder result;
  };
  auto click = [](int x, int y) { return MouseEvent{MouseAction::Press, 1, x, y, false}; };
  const std::vector<Case> cases = {
      {"lines, then OK",
       {click(30, 8), click(50, 6), click(32, 12)},
       true,
       true,
       {SortKey::Size, true}},
      {"a label's end chooses its line",
       {click(42, 9), click(37, 12)},
       true,
       true,
       {SortKey::Time, false}},
      {"Cancel", {click(30, 7), click(45, 12)}, false, true, {SortKey::Name, false}},
      {"the shadow, the title, the frame and outside",
       {click(40, 13), click(30, 4), click(25, 8), click(10, 8), click(30, 20), click(38, 12)},
       false,
       false,
       {SortKey::Name, false}},
      {"a right click on a line",
       {{MouseAction::Press, 3, 30, 8, false}},
       false,
       false,
       {SortKey::Name, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolkitFixture tk;
    ToolkitWindow browser;
    PaintBrowserScreen(browser);
    for (const MouseEvent& e : c.clicks) tk.Console.PushMouse(e);
    tk.Console.Push(KeyEsc);
    SortOrder choice{SortKey::Name, false};
    EXPECT_EQ(RunSortDialog(choice), c.accepted);
    EXPECT_EQ(choice, c.result);
    EXPECT_EQ(tk.Console.Pending(), c.ended ? 1u : 0u);
  }
}

TEST(SortDialog, AcceptedChoices) {
  struct Case {
    std::vector<KeyCode> keys;
    SortOrder expect;
  };
  const Case cases[] = {
      {{'E', 'D', 'O'}, {SortKey::Ext, true}},
      {{'e', 'd', 'o'}, {SortKey::Ext, true}},
      {{'t', KeyF10}, {SortKey::Time, false}},
      {{'u', KeyEnter, KeyEnter, KeyEnter}, {SortKey::Natural, false}},  // Enter on OK
      {{KeyDown, KeySpace, KeyTab, KeyDown, KeySpace, KeyF10}, {SortKey::Ext, true}},
      {{KeyDown, KeyTab, KeyTab, KeyEnter}, {SortKey::Name, false}},  // moving is not choosing
      {{'S', KeyShiftTab, KeyShiftTab, KeyEnter}, {SortKey::Size, false}},
  };
  for (const Case& c : cases) {
    ToolkitFixture tk;
    for (KeyCode k : c.keys) tk.Console.Push(k);
    SortOrder choice;  // by name, ascending
    EXPECT_TRUE(RunSortDialog(choice)) << "first key " << c.keys.front();
    EXPECT_EQ(choice, c.expect) << "first key " << c.keys.front();
    EXPECT_EQ(tk.Console.Pending(), 0u);
  }
}

TEST(SortDialog, CancelAndEscKeepTheChoiceAndRestoreTheScreen) {
  const std::vector<KeyCode> ways[] = {
      {KeyEsc},
      {'E', 'D', 'C'},
      {'t', 'c'},
      {'T', KeyTab, KeyTab, KeyTab, KeyEnter},
  };
  for (const auto& keys : ways) {
    ToolkitFixture tk;
    ToolkitWindow browser;
    PaintBrowserScreen(browser);
    ScreenWriter::MoveCursor(3, 4);
    const Screen before = Toolkit::TheScreen();
    for (KeyCode k : keys) tk.Console.Push(k);
    SortOrder choice{SortKey::Size, true};
    EXPECT_FALSE(RunSortDialog(choice)) << "first key " << keys.front();
    EXPECT_EQ(choice, (SortOrder{SortKey::Size, true}));
    EXPECT_TRUE(test::SameScreen(before, Toolkit::TheScreen()));
    // The browser's window is the writing area again.
    EXPECT_EQ(ScreenWriter::WritingArea().Y1, 3);
  }
}

TEST(SortDialog, OkRestoresTheScreenToo) {
  ToolkitFixture tk;
  ToolkitWindow browser;
  PaintBrowserScreen(browser);
  const Screen before = Toolkit::TheScreen();
  tk.Console.Push({'N', 'A', 'O'});
  SortOrder choice{SortKey::Time, true};
  EXPECT_TRUE(RunSortDialog(choice));
  EXPECT_EQ(choice, (SortOrder{SortKey::Name, false}));
  EXPECT_TRUE(test::SameScreen(before, Toolkit::TheScreen()));
}

}  // namespace
}  // namespace vornis
