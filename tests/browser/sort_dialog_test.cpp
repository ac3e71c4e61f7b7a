#include "ui/browser/sort_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_console.h"
#include "ui/cp437.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

using test::ScriptExhausted;
using test::ToolkitFixture;

std::string Glyph(std::uint8_t b) {
  std::string s;
  AppendUtf8(s, Cp437Glyph(b));
  return s;
}

// The screen as the browser leaves it: the shade, and a window over rows 2-23.
void PaintBrowserScreen(ToolkitWindow& w) {
  ScreenWriter::FillWholeScreen(0x0F, 0xB1);
  w.SetFrame(1, 2, 80, 23, FrameDouble);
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
  EXPECT_EQ(s.Text(25, 25, 2), Glyph(0xDA));
  EXPECT_EQ(s.Text(58, 58, 2), Glyph(0xBF));
  EXPECT_EQ(s.Text(25, 25, 15), Glyph(0xC0));
  EXPECT_EQ(s.Text(58, 58, 15), Glyph(0xD9));
  EXPECT_NE(s.Text(26, 57, 2).find("Directory Sort Options"), std::string::npos);
  const std::string dump = s.Dump();
  for (const char* text : {"Sort on:", "Natural DOS", "Name", "Ext", "Size", "Time",
                           "Sort Order:", "Ascending", "Descending", "   OK   ", " Cancel "})
    EXPECT_NE(dump.find(text), std::string::npos) << text;
  const std::string on = "(" + Glyph(0xF9) + ") ";
  EXPECT_NE(dump.find(on + "Size"), std::string::npos);
  EXPECT_NE(dump.find(on + "Descending"), std::string::npos);
  EXPECT_NE(dump.find("( ) Name"), std::string::npos);
  EXPECT_NE(dump.find("( ) Ascending"), std::string::npos);
  // Nothing drawn outside the dialog's frame.
  EXPECT_EQ(s.Text(24, 24, 8), " ");
  EXPECT_EQ(s.Text(59, 59, 8), " ");
  EXPECT_EQ(s.Text(30, 37, 16), "        ");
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
