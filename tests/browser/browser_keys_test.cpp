#include <gtest/gtest.h>

#include <string>

#include "tests/browser/browser_fixture.h"
#include "ui/look_settings.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace vornis::browser_test {
namespace {

// The window at 1,2,80,23: five columns of 15 from column 3, rows 3-20, the message on row 22.
constexpr int ListTop = 3;
constexpr int ListRows = 18;
constexpr int MessageRow = 22;
int ColumnX(int c) {
  return 3 + 15 * c;
}

std::string NameAt(const Screen& s, int c, int row) {
  std::string t = s.Text(ColumnX(c) + 1, ColumnX(c) + 13, row);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

class BrowserKeys : public TempDirTest {
 protected:
  test::ToolkitFixture tk;
  FileBrowser b;
};

// f000 .. f(n-1), sorted by name, so entry i is named f<i>.
void MakeNumberedFiles(int n) {
  for (int i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d", i);
    TempDirTest::MakeFile(name);
  }
}

TEST_F(BrowserKeys, MovementKeysCrossColumnsRowsAndPages) {
  // 200 files: 40 rows of 5, a page is 18 rows (90 entries). No ".." at the top? There is one:
  // the temporary directory has a parent, and it sorts before the files, so entry i+1 is f<i>.
  MakeNumberedFiles(200);
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int entry;  // index in the list: 0 is "..", k is f<k-1>
    std::size_t top;
  };
  const std::vector<Case> cases = {
      {"right across the row end", {KeyRight, KeyRight, KeyRight, KeyRight, KeyRight}, 5, 0},
      {"left at the first entry stays", {KeyLeft}, 0, 0},
      {"left back over a row start", {KeyDown, KeyLeft}, 4, 0},
      {"up on the first row stays", {KeyUp}, 0, 0},
      {"down then up", {KeyDown, KeyDown, KeyUp}, 5, 0},
      {"down past the last row in view scrolls one row", std::vector<KeyCode>(18, KeyDown), 90, 1},
      {"pgdn moves a page and scrolls with it", {KeyRight, KeyPgDn}, 91, 18},
      {"pgdn near the end stops on the last entry", {KeyPgDn, KeyPgDn, KeyPgDn}, 200, 23},
      {"pgup back keeps the bar in its row", {KeyPgDn, KeyPgDn, KeyPgUp}, 90, 5},
      {"pgup on the first page goes to the first entry", {KeyRight, KeyRight, KeyPgUp}, 0, 0},
      {"end and home", {KeyEnd}, 200, 23},
      {"home after end", {KeyEnd, KeyHome}, 0, 0},
      {"ctrl+pgdn and ctrl+pgup", {KeyCtrlPgDn, KeyCtrlPgUp, KeyRight}, 1, 0},
      {"down onto the shorter last row lands on the last entry",
       {KeyCtrlPgDn, KeyLeft, KeyLeft, KeyUp, KeyRight, KeyRight, KeyDown},
       200,
       23},
      {"right at the last entry stays", {KeyCtrlPgDn, KeyRight}, 200, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ToolkitFixture fresh;
    FileBrowser browser;
    SetUpBrowser(browser);
    for (KeyCode k : c.keys) fresh.Console.Push(k);
    EXPECT_FALSE(BrowseUntilDone(browser));
    const std::string want = c.entry == 0 ? ".." : [&] {
      char n[16];
      std::snprintf(n, sizeof n, "f%03d", c.entry - 1);
      return std::string(n);
    }();
    EXPECT_EQ(browser.CurrentEntry().Name, want);
    // The bar is drawn where the entry stands in view, and the first row shows row `top`.
    const Screen& s = Toolkit::TheScreen();
    const int row = ListTop + (c.entry / 5 - static_cast<int>(c.top));
    ASSERT_GE(row, ListTop);
    ASSERT_LT(row, ListTop + ListRows);
    const int x = ColumnX(c.entry % 5);
    EXPECT_EQ(s.At(x, row).Attr, CurrentLook().ListHighlight);
    EXPECT_EQ(s.At(x + 14, row).Attr, CurrentLook().ListHighlight);
    EXPECT_EQ(NameAt(s, c.entry % 5, row), c.entry == 0 ? "../" : want);
    EXPECT_EQ(s.At(x + 15, row).Attr == CurrentLook().ListHighlight, false);
  }
}

TEST_F(BrowserKeys, EndingKeys) {
  MakeFile("GAME.SMC", 10);
  MakeDir("SUB");
  struct Case {
    std::vector<KeyCode> keys;
    KeyCode ending;
    const char* entry;
  };
  // Sorted by name: "..", GAME.SMC, SUB.
  const std::vector<Case> cases = {
      {{KeyRight, KeyEnter}, KeyNone, "GAME.SMC"},
      {{'C'}, 'C', ".."},
      {{KeyRight, 'c'}, 'c', "GAME.SMC"},
      {{KeyRight, KeyRight, KeyF10}, KeyF10, "SUB"},
      {{' ', 'x', KeyF1, KeyAlt('T'), KeyIns, KeyEsc}, KeyEsc, ".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    test::ToolkitFixture fresh;
    FileBrowser browser;
    SetUpBrowser(browser);
    for (KeyCode k : c.keys) fresh.Console.Push(k);
    ASSERT_TRUE(BrowseUntilDone(browser));
    EXPECT_EQ(browser.EndingKey(), c.ending);
    EXPECT_EQ(browser.CurrentEntry().Name, c.entry);
    EXPECT_EQ(fresh.Console.Pending(), 0u);
  }
}

TEST_F(BrowserKeys, CtrlRReadsTheDirectoryAgainInItsOrderKeepingTheHighlightsName) {
  MakeFile("b.smc", 30);
  MakeFile("d.smc", 10);
  SetUpBrowser(b);
  // By size, descending: b.smc, d.smc, then the parent; the highlight onto d.smc.
  tk.Console.Push({'S', 'S', 'D', 'O', KeyRight});
  EXPECT_FALSE(BrowseUntilDone(b));
  ASSERT_EQ(b.CurrentEntry().Name, "d.smc");

  MakeFile("c.smc", 20);  // shows only after a read
  tk.Console.Push(KeyCtrlR);
  EXPECT_FALSE(BrowseUntilDone(b));
  const Screen& s = Toolkit::TheScreen();
  EXPECT_EQ(NameAt(s, 0, ListTop), "b.smc");
  EXPECT_EQ(NameAt(s, 1, ListTop), "c.smc");
  EXPECT_EQ(NameAt(s, 2, ListTop), "d.smc");
  EXPECT_EQ(b.CurrentEntry().Name, "d.smc");
  EXPECT_EQ(s.At(ColumnX(2), ListTop).Attr, CurrentLook().ListHighlight);

  // The highlighted name gone: the highlight keeps its place.
  ASSERT_EQ(std::remove("d.smc"), 0);
  tk.Console.Push(KeyCtrlR);
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(NameAt(s, 2, ListTop), "../");
  EXPECT_EQ(b.CurrentEntry().Name, "..");

  // Everything else gone: the "No Files" line leads, the highlight stays on the parent.
  ASSERT_EQ(std::remove("b.smc"), 0);
  ASSERT_EQ(std::remove("c.smc"), 0);
  tk.Console.Push(KeyCtrlR);
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(NameAt(s, 0, ListTop), "No Files");
  EXPECT_EQ(b.CurrentEntry().Name, "..");
}

TEST_F(BrowserKeys, EnterGoesIntoADirectoryInTheChosenOrderAndBackUp) {
  MakeDir("inner");
  MakeFile("z.bin");
  ASSERT_EQ(chdir("inner"), 0);
  MakeFile("b.smc", 3);
  MakeFile("a.smc", 2);
  MakeDir("deeper");
  ASSERT_EQ(chdir(".."), 0);
  SetUpBrowser(b);
  tk.Console.Push({KeyRight, KeyEnter});  // "..", inner, z.bin: onto inner
  EXPECT_FALSE(BrowseUntilDone(b));

  char* cwd = getcwd(nullptr, 0);
  EXPECT_EQ(std::string(cwd), Dir() + "/inner");
  std::free(cwd);
  // In the order the sort dialog shows, by name: directories and files mixed.
  EXPECT_EQ(b.CurrentEntry().Name, "..");
  const Screen& s = Toolkit::TheScreen();
  EXPECT_EQ(NameAt(s, 0, ListTop), "../");
  EXPECT_EQ(NameAt(s, 1, ListTop), "a.smc");
  EXPECT_EQ(NameAt(s, 2, ListTop), "b.smc");
  EXPECT_EQ(NameAt(s, 3, ListTop), "deeper/");
  EXPECT_NE(s.RowText(2).find(Dir() + "/inner/*"), std::string::npos) << s.RowText(2);

  tk.Console.Push(KeyEnter);  // ".." is highlighted
  EXPECT_FALSE(BrowseUntilDone(b));
  cwd = getcwd(nullptr, 0);
  EXPECT_EQ(std::string(cwd), Dir());
  std::free(cwd);
  EXPECT_NE(s.RowText(2).find(Dir() + "/*"), std::string::npos);
  EXPECT_EQ(b.CurrentEntry().Name, "..");
}

TEST_F(BrowserKeys, ADirectoryThatCannotBeEnteredEndsWithEnter) {
  MakeDir("gone");
  SetUpBrowser(b);
  ASSERT_EQ(rmdir("gone"), 0);  // listed, then taken away
  tk.Console.Push({KeyRight, KeyEnter});
  ASSERT_TRUE(BrowseUntilDone(b));
  EXPECT_EQ(b.EndingKey(), KeyEnter);
  EXPECT_EQ(b.CurrentEntry().Name, "gone");
}

TEST_F(BrowserKeys, EmptyDirectoryListsTheNoFilesLine) {
  MakeDir("empty");
  ASSERT_EQ(chdir("empty"), 0);
  SetUpBrowser(b);
  EXPECT_FALSE(BrowseUntilDone(b));
  const Screen& s = Toolkit::TheScreen();
  // A temporary directory has a parent, so ".." follows the placeholder.
  EXPECT_EQ(NameAt(s, 0, ListTop), "No Files");
  EXPECT_EQ(s.At(ColumnX(0), ListTop).Attr, CurrentLook().ListHighlight);
  EXPECT_EQ(s.Text(2, 79, MessageRow).substr(0, 24), " No matching files found");
  EXPECT_EQ(s.At(2, MessageRow).Attr, CurrentLook().ListMessage);
  EXPECT_TRUE(IsNoFilesPlaceholder(b.CurrentEntry()));
  tk.Console.Push(KeyEnter);  // on the placeholder: ends like Enter on a file
  ASSERT_TRUE(BrowseUntilDone(b));
  EXPECT_EQ(b.EndingKey(), KeyNone);
}

TEST_F(BrowserKeys, UnreadableDirectorySaysSoAndKeepsAWayOut) {
  MakeDir("locked");
  ASSERT_EQ(chmod("locked", 0311), 0);  // may be entered, not read
  ASSERT_EQ(chmod(".", 0755), 0);
  EXPECT_TRUE(AsOrdinaryUser([] {
    test::ToolkitFixture child;
    FileBrowser browser;
    SetUpBrowser(browser);
    child.Console.Push({KeyRight, KeyEnter});
    if (BrowseUntilDone(browser)) return false;
    const Screen& s = Toolkit::TheScreen();
    if (!IsNoFilesPlaceholder(browser.CurrentEntry())) return false;
    if (s.RowText(MessageRow).find("Cannot read this directory") == std::string::npos) return false;
    // Right, then Enter on "..", leads back.
    child.Console.Push({KeyRight, KeyEnter});
    if (BrowseUntilDone(browser)) return false;
    return browser.CurrentEntry().Name == "..";
  }));
}

TEST_F(BrowserKeys, MessageLineShowsTheHighlightedEntry) {
  MakeFile("GAME.SMC", 1234567);
  SetMtime("GAME.SMC", [] {
    std::tm tm{};
    tm.tm_year = 1994 - 1900, tm.tm_mon = 5, tm.tm_mday = 15, tm.tm_hour = 13, tm.tm_min = 45;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }());
  ASSERT_EQ(chmod("GAME.SMC", 0644), 0);
  SetUpBrowser(b);
  tk.Console.Push(KeyRight);
  EXPECT_FALSE(BrowseUntilDone(b));
  const Screen& s = Toolkit::TheScreen();
  const std::string line = s.Text(2, 79, MessageRow);
  EXPECT_EQ(line.substr(0, 9), " GAME.SMC");
  EXPECT_NE(line.find("1234567  1994-06-15 13:45  ----A "), std::string::npos) << line;
  EXPECT_EQ(line.size(), 78u);

  tk.Console.Push(KeyLeft);
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_NE(s.Text(2, 79, MessageRow).find("<DIR>"), std::string::npos);
}

TEST_F(BrowserKeys, HostileAndLongNamesAreDrawnSafelyAndShortenedInTheMiddle) {
  const std::string hostile = "\x1b]0;x\x07\x1b[2J.smc";
  const std::string longName = "a_very_long_cartridge_image_name.smc";
  // Too long even for the message line's 37 cells.
  const std::string longer = "b Chrono Trigger (USA) (Rev 1) (Beta) [a1] [!].smc";
  MakeFile(hostile);
  MakeFile(longName);
  MakeFile(longer);
  SetUpBrowser(b);
  // By name: the hostile one (ESC sorts before "."), "..", the long ones.
  EXPECT_FALSE(BrowseUntilDone(b));
  const Screen& s = Toolkit::TheScreen();
  for (int y = 1; y <= DesignHeight; ++y)
    for (int x = 1; x <= DesignWidth; ++x) {
      const char32_t ch = s.At(x, y).Ch;
      ASSERT_FALSE(ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) << x << "," << y;
    }
  EXPECT_EQ(b.CurrentEntry().Name, hostile);  // never cut or altered for opening

  // In its column a long name keeps its beginning and its end around the mark, 13 cells in
  // all; the bar stays 15 wide.
  EXPECT_EQ(NameAt(s, 1, ListTop), "../");
  EXPECT_EQ(s.Text(ColumnX(2), ColumnX(2) + 14, ListTop), " a_ver\u2026ame.smc ");
  EXPECT_EQ(s.Text(ColumnX(3), ColumnX(3) + 14, ListTop), " b Chr\u2026[!].smc ");
  // The message line shows a name whole when it fits, else shortened the same way.
  tk.Console.Push({KeyRight, KeyRight});
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(b.CurrentEntry().Name, longName);
  EXPECT_EQ(s.Text(2, 40, MessageRow), " " + longName + "  ");
  tk.Console.Push(KeyRight);
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(b.CurrentEntry().Name, longer);
  EXPECT_EQ(s.Text(2, 40, MessageRow), " b Chrono Trigger \u2026(Beta) [a1] [!].smc ");
}

TEST_F(BrowserKeys, LongSearchPathKeepsItsEndOnTheBorder) {
  const std::string deep(70, 'd');
  MakeDir(deep);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  SetUpBrowser(b);
  EXPECT_FALSE(BrowseUntilDone(b));
  const std::string top = Toolkit::TheScreen().RowText(2);
  EXPECT_NE(top.find("\u2026"), std::string::npos) << top;
  EXPECT_NE(top.find(deep.substr(0, 60) + "/*"), std::string::npos) << top;
}

TEST_F(BrowserKeys, WindowKeysStayInsideTheMoveArea) {
  MakeFile("a");
  const LookSettings& look = CurrentLook();
  ScreenWriter::FillWholeScreen(15, 0xB1);
  ScreenWriter::WriteCentred(24, 19, "status line");
  const Screen before = Toolkit::TheScreen();
  auto rowsOutsideUnchanged = [&] {
    const Screen& s = Toolkit::TheScreen();
    for (int y : {1, 24, 25})
      for (int x = 1; x <= DesignWidth; ++x)
        if (!(s.At(x, y) == before.At(x, y))) return false;
    return true;
  };
  SetUpBrowser(b);
  b.PlaceWindow(20, 6, 60, 16, FrameStyle::Double);

  tk.Console.Push(look.ZoomKey);
  EXPECT_FALSE(BrowseUntilDone(b));
  const Screen& s = Toolkit::TheScreen();
  EXPECT_EQ(s.At(1, 2).Ch, U'\u2554');  // zoomed to the move area
  EXPECT_EQ(s.At(80, 23).Ch, U'\u255D');
  EXPECT_TRUE(rowsOutsideUnchanged());

  tk.Console.Push(look.ZoomKey);  // back to where it was; the background comes back around it
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(s.At(20, 6).Ch, U'\u2554');
  EXPECT_EQ(s.At(1, 2), before.At(1, 2));
  EXPECT_EQ(s.At(80, 23), before.At(80, 23));

  // Moving up and right as far as it goes, resizing down and right as far as it goes.
  tk.Console.Push(look.MoveKey);
  for (int i = 0; i < 30; ++i) tk.Console.Push({KeyUp, KeyRight});
  tk.Console.Push(KeyEnter);
  tk.Console.Push(look.ResizeKey);
  for (int i = 0; i < 30; ++i) tk.Console.Push({KeyDown, KeyLeft});
  tk.Console.Push(KeyEnter);
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(s.At(40, 2).Ch, U'\u2554');   // top-left: 20 columns right, up to row 2
  EXPECT_EQ(s.At(56, 23).Ch, U'\u255D');  // shrunk to the narrowest, grown to row 23
  EXPECT_TRUE(rowsOutsideUnchanged());

  b.RemoveWindow();
  EXPECT_TRUE(test::SameScreen(before, Toolkit::TheScreen()));
}

TEST_F(BrowserKeys, RedrawAndRemoveWindow) {
  MakeFile("a");
  ScreenWriter::FillWholeScreen(15, 0xB1);
  const Screen before = Toolkit::TheScreen();
  SetUpBrowser(b);
  b.SetCaption(std::string_view(" Caption "));
  EXPECT_FALSE(BrowseUntilDone(b));
  const Screen& s = Toolkit::TheScreen();
  EXPECT_EQ(s.Text(36, 44, 2), " Caption ");
  EXPECT_EQ(s.At(1, 2).Attr, CurrentLook().ListFrame);

  ScreenWriter::UseScreenCoordinates(true);
  ScreenWriter::WriteTextAt(1, 10, 0x4F, std::string(80, 'X'));  // something painted over it
  ScreenWriter::UseScreenCoordinates(false);
  b.Redraw();
  EXPECT_EQ(s.At(1, 10).Ch, U'\u2551');
  EXPECT_EQ(s.Text(2, 79, 10), std::string(78, ' '));
  EXPECT_EQ(s.At(2, 10).Attr, CurrentLook().ListNormal);

  b.GoToFirst();
  EXPECT_EQ(NameAt(s, 0, ListTop), "../");

  b.Dispose();  // what lay under the window when it was first drawn comes back
  EXPECT_TRUE(test::SameScreen(before, Toolkit::TheScreen()));
  EXPECT_FALSE(ScreenWriter::WindowShown());
}

}  // namespace
}  // namespace vornis::browser_test
