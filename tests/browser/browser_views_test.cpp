// The long-name view, the help window and the mouse in the file browser.
#include <gtest/gtest.h>

#include "ui/key_table.h"

#include <string>
#include <vector>

#include "tests/browser/browser_fixture.h"
#include "ui/look_settings.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace vornis::browser_test {
namespace {

// The window at 1,2,80,23: rows 3-20 hold the list, row 22 the message line.
constexpr int ListTop = 3;
constexpr int MessageRow = 22;

std::string Trimmed(std::string s) {
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string Row(int y) {
  return Trimmed(Toolkit::TheScreen().Text(2, 79, y));
}

MouseEvent Press(int x, int y, bool twice = false) {
  return {MouseAction::Press, 1, x, y, twice};
}

class BrowserViews : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MakeFile("Super Mario World (USA) (Rev 1) [!] (this part is long).sfc", 524800);
    MakeFile("zelda.smc", 2048);
    SetMtime("zelda.smc", 946728000);  // 2000-01-01 12:00 UTC
    MakeDir("sub");
    MakeFile("sub/inner.smc");
    SetUpBrowser(b);  // by name: "..", sub, the long one, zelda.smc
  }
  test::ToolkitFixture tk;
  FileBrowser b;
};

TEST_F(BrowserViews, F2ListsOneEntryARowWithSizeAndDateAndBackAgain) {
  tk.Console.Push({KeyF2, KeyDown, KeyDown, KeyDown});
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(b.CurrentEntry().Name, "zelda.smc");
  // Name in 44 cells (shortened in the middle), size in 13, date and time.
  const std::string sub = Row(ListTop + 1);
  EXPECT_TRUE(sub.starts_with(" sub/ ")) << sub;
  EXPECT_EQ(sub.find("<DIR>  "), 54u) << sub;
  const std::string mario = Row(ListTop + 2);
  EXPECT_TRUE(mario.starts_with(" Super Mario World (US\xe2\x80\xa6this part is long).sfc "))
      << mario;
  EXPECT_NE(mario.find(" 524800  "), std::string::npos) << mario;
  const std::string zelda = Row(ListTop + 3);
  EXPECT_TRUE(zelda.starts_with(" zelda.smc ")) << zelda;
  EXPECT_EQ(zelda.find("2048  2000-01-01 "), 55u) << zelda;
  // The whole row is the bar.
  const Screen& s = Toolkit::TheScreen();
  for (int x = 2; x <= 79; ++x) EXPECT_EQ(s.At(x, ListTop + 3).Attr, CurrentLook().ListHighlight);
  EXPECT_EQ(s.At(2, ListTop + 2).Attr, CurrentLook().ListNormal);

  // The view holds for searching and sorting; F2 goes back to the columns, the highlight kept.
  tk.Console.Push({'/', 'm', 'a', 'r', KeyEnter});
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(s.At(2, ListTop + 2).Attr, CurrentLook().ListHighlight) << "still one a row";
  tk.Console.Push({'S', 'S', 'D', 'O'});  // by size, descending
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_TRUE(Row(ListTop).starts_with(" Super Mario")) << Row(ListTop);
  EXPECT_TRUE(Row(ListTop + 1).starts_with(" zelda.smc")) << Row(ListTop + 1);
  tk.Console.Push({KeyDown, KeyF2});
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(b.CurrentEntry().Name, "zelda.smc");
  EXPECT_EQ(Trimmed(s.Text(19, 31, ListTop)), "zelda.smc");
  EXPECT_EQ(s.At(18, ListTop).Attr, CurrentLook().ListHighlight);
}

TEST_F(BrowserViews, TheLongViewFitsAZoomedOrResizedWindow) {
  b.PlaceWindow(1, 2, 60, 12, FrameStyle::Double);
  tk.Console.Push({KeyF2, KeyF5});  // zoomed to the move area, 1,2,80,23
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(Toolkit::TheScreen().Text(80, 80, 3), "\xe2\x95\x91");
  EXPECT_EQ(Row(ListTop + 1).size(), 77u) << Row(ListTop + 1);
  tk.Console.Push({KeyF5, KeyAltF5});
  for (int i = 0; i < 30; ++i) tk.Console.Push(KeyLeft);
  tk.Console.Push(KeyEnter);
  EXPECT_FALSE(BrowseUntilDone(b));
  // 30 columns wide: too narrow for the details, the names stay.
  const std::string row = Trimmed(Toolkit::TheScreen().Text(2, 29, ListTop + 3));
  EXPECT_EQ(row, " zelda.smc");
}

TEST_F(BrowserViews, F1ShowsTheKeysOfThePlaceItWasPressedAndAnyKeyClosesIt) {
  tk.Console.Push(KeyRight);
  EXPECT_FALSE(BrowseUntilDone(b));
  const Screen before = Toolkit::TheScreen();
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;  // F1, then after it closed what leaves the place as it was
    const char* title;
    const char* aLine;
  };
  // C closes the window and does nothing else: neither converts, nor is text, nor cancels.
  const Case cases[] = {
      {"the list", {KeyF1, 'C'}, "Keys: File List", "Ctrl+R"},
      {"the list, the details window", {KeyF1, 'C'}, "Keys: File List", "the details window"},
      {"a search", {'/', 'z', KeyF1, 'C', KeyBackspace, KeyEsc}, "Keys: Search", "Ctrl+N, Ctrl+P"},
      {"the sort dialog", {'S', KeyF1, 'C', KeyEsc}, "Keys: Dialog", "Letter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen shown;
    for (KeyCode k : c.keys) tk.Console.Push(k);
    tk.Console.OnWait = [&] {
      for (int y = 2; y <= 24; ++y)
        if (Toolkit::TheScreen().RowText(y).find("Press any key") != std::string::npos)
          shown = Toolkit::TheScreen();
    };
    EXPECT_FALSE(BrowseUntilDone(b));
    tk.Console.OnWait = nullptr;
    std::string all;
    for (int y = 1; y <= 25; ++y) all += shown.RowText(y) + "\n";
    EXPECT_NE(all.find(c.title), std::string::npos) << all;
    EXPECT_NE(all.find(c.aLine), std::string::npos) << all;
    EXPECT_EQ(shown.RowText(1), before.RowText(1)) << "row 1 stays the title line's";
    EXPECT_EQ(b.CurrentEntry().Name, "sub");
    EXPECT_TRUE(test::SameScreen(before, Toolkit::TheScreen()));
  }
}

// Every key of the table has its line in the 80 x 25 screen's F1 window, the ones that act
// anywhere too, however many the list has gathered.
TEST_F(BrowserViews, F1ListsEveryKeyOfTheListInTheDesignsScreen) {
  Screen shown;
  tk.Console.Push({KeyF1, 'C'});
  tk.Console.OnWait = [&] {
    for (int y = 2; y <= 25; ++y)
      if (Toolkit::TheScreen().RowText(y).find("Press any key") != std::string::npos)
        shown = Toolkit::TheScreen();
  };
  EXPECT_FALSE(BrowseUntilDone(b));
  tk.Console.OnWait = nullptr;
  const std::vector<HelpLine> lines = HelpLinesFor(KeyPlace::List);
  for (const HelpLine& line : lines) {
    bool found = false;
    for (int y = 1; y <= 25 && !found; ++y) {
      const std::string row = shown.RowText(y);
      found = row.find(std::string(line.Keys)) != std::string::npos &&
              row.find(std::string(line.What)) != std::string::npos;
    }
    EXPECT_TRUE(found) << line.Keys << "\n" << shown.Dump();
  }
}

TEST_F(BrowserViews, AClickHighlightsADoubleClickIsEnterAndTheWheelScrolls) {
  // Entries 0..3 at columns 3, 18, 33, 48 of row 3.
  struct Case {
    const char* what;
    std::vector<MouseEvent> clicks;
    bool longNames;
    const char* current;
    bool ends;  // browsing ended, as after Enter on a file
  };
  const std::vector<Case> cases = {
      {"a click on a name", {Press(50, 3)}, false, "zelda.smc", false},
      {"a click on the blank after a name", {Press(32, 3)}, false, "sub", false},
      {"a right click", {{MouseAction::Press, 3, 50, 3}}, false, "..", false},
      {"a click on no entry", {Press(10, 6)}, false, "..", false},
      {"a click on the frame", {Press(1, 3)}, false, "..", false},
      {"a click outside the window", {Press(50, 24)}, false, "..", false},
      {"a double click on a file", {Press(50, 3), Press(50, 3, true)}, false, "zelda.smc", true},
      {"a double click on a new place is a click", {Press(50, 3, true)}, false, "zelda.smc", false},
      {"long names: a click on a row",
       {Press(70, 5)},
       true,
       "Super Mario World (USA) (Rev 1) [!] (this part is long).sfc",
       false},
      {"long names: a double click into a directory",
       {Press(70, 4), Press(70, 4, true)},
       true,
       "..",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileBrowser fb;
    SetUpBrowser(fb);
    if (c.longNames) tk.Console.Push(KeyF2);
    for (const MouseEvent& e : c.clicks) tk.Console.PushMouse(e);
    EXPECT_EQ(BrowseUntilDone(fb), c.ends);
    if (c.ends) {
      EXPECT_EQ(fb.EndingKey(), KeyNone);
    }
    EXPECT_EQ(fb.CurrentEntry().Name, c.current);
    fb.Dispose();
    ASSERT_EQ(chdir(Dir().c_str()), 0);
  }
}

TEST_F(BrowserViews, TheWheelScrollsThreeRowsAndTheHighlightWithIt) {
  for (int i = 0; i < 120; ++i) MakeFile("f" + std::to_string(1000 + i));
  FileBrowser fb;
  SetUpBrowser(fb);  // 124 entries, 25 rows of 5, 18 in view
  tk.Console.PushMouse({MouseAction::WheelDown, 1, 40, 10});
  EXPECT_FALSE(BrowseUntilDone(fb));
  EXPECT_EQ(fb.CurrentEntry().Name, "f1014");  // entry 15: three rows on
  EXPECT_EQ(Trimmed(Toolkit::TheScreen().Text(3, 17, ListTop)), " f1014");
  tk.Console.PushMouse({MouseAction::WheelDown, 1, 40, 10});
  tk.Console.PushMouse({MouseAction::WheelDown, 1, 40, 10});
  tk.Console.PushMouse({MouseAction::WheelDown, 1, 40, 10});  // past the end: as far as it goes
  EXPECT_FALSE(BrowseUntilDone(fb));
  EXPECT_EQ(Trimmed(Toolkit::TheScreen().Text(3, 17, ListTop)), " f1034");  // row 7 of 25 on top
  tk.Console.PushMouse({MouseAction::WheelUp, 1, 40, 10});
  tk.Console.PushMouse({MouseAction::WheelUp, 1, 40, 24});  // outside the window: nothing
  EXPECT_FALSE(BrowseUntilDone(fb));
  EXPECT_EQ(Trimmed(Toolkit::TheScreen().Text(3, 17, ListTop)), " f1019");
}

// F2 after scrolling: the entry first in view stays first in view, in the long view and back.
TEST_F(BrowserViews, F2KeepsTheFirstEntryInViewAfterScrolling) {
  for (int i = 0; i < 120; ++i) MakeFile("f" + std::to_string(1000 + i));
  FileBrowser fb;
  SetUpBrowser(fb);  // 124 entries, 25 rows of 5, 18 in view
  tk.Console.PushMouse({MouseAction::WheelDown, 1, 40, 10});
  tk.Console.PushMouse({MouseAction::WheelDown, 1, 40, 10});
  EXPECT_FALSE(BrowseUntilDone(fb));
  ASSERT_EQ(Trimmed(Toolkit::TheScreen().Text(3, 17, ListTop)), " f1029");
  tk.Console.Push(KeyF2);
  EXPECT_FALSE(BrowseUntilDone(fb));
  EXPECT_EQ(Toolkit::TheScreen().Text(3, 8, ListTop), "f1029 ");  // one entry a row
  tk.Console.Push(KeyF2);
  EXPECT_FALSE(BrowseUntilDone(fb));
  EXPECT_EQ(Trimmed(Toolkit::TheScreen().Text(3, 17, ListTop)), " f1029");
}

}  // namespace
}  // namespace vornis::browser_test
