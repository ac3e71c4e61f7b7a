#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/name_search.h"
#include "tests/browser/browser_fixture.h"
#include "ui/look_settings.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace vornis::browser_test {
namespace {

constexpr int MessageRow = 22;

class BrowserSearch : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // By name: "..", Chrono, Secret, sub, Super, zelda.
    MakeFile("Chrono Trigger (USA).smc", 512);
    MakeFile("Super Mario World.sfc", 1024);
    MakeFile("zelda.smc", 2048);
    MakeFile("Secret of Mana.smc", 4096);
    MakeDir("sub");
  }
  test::ToolkitFixture tk;
};

TEST_F(BrowserSearch, TypingMovesToTheNextNameHoldingTheText) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    const char* current;
    const char* message;  // the message line's start
  };
  const std::vector<Case> cases = {
      {"one letter, case folded", {'/', 'w'}, "Super Mario World.sfc", " /w "},
      {"more letters narrow it", {'/', 'm', 'a', 'n'}, "Secret of Mana.smc", " /man "},
      {"upper case finds lower", {'/', 'Z', 'E'}, "zelda.smc", " /ZE "},
      {"letters that are keys are text", {'/', 'S', 'F'}, "Super Mario World.sfc", " /SF "},
      {"from the highlight on, round past the end",
       {KeyEnd, '/', 'c', 'h'},
       "Chrono Trigger (USA).smc",
       " /ch "},
      {"no match keeps the last one", {'/', 'z', 'q'}, "zelda.smc", " /zq  (not found) "},
      {"backspace takes a letter back", {'/', 'z', 'q', KeyBackspace}, "zelda.smc", " /z "},
      {"backspace to nothing goes back to the start",
       {KeyRight, '/', 'z', KeyBackspace, KeyBackspace},
       "Chrono Trigger (USA).smc",
       " / "},
      {"Enter ends it where it stands",
       {'/', 'w', KeyEnter},
       "Super Mario World.sfc",
       " Super Mario World.sfc "},
      {"Esc ends it and does not quit", {'/', 'u', 'b', KeyEsc}, "sub", " sub "},
      {"a movement key ends it and moves",
       {'/', 'u', 'b', KeyRight},
       "Super Mario World.sfc",
       " Super Mario World.sfc "},
      {"the parent link is a name like any", {KeyEnd, '/', '.', '.'}, "..", " /.. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileBrowser b;
    SetUpBrowser(b);
    for (KeyCode k : c.keys) tk.Console.Push(k);
    EXPECT_FALSE(BrowseUntilDone(b));  // nothing here ends browsing
    EXPECT_EQ(b.CurrentEntry().Name, c.current);
    const std::string message = Toolkit::TheScreen().Text(2, 79, MessageRow);
    EXPECT_TRUE(message.starts_with(c.message)) << message;
    EXPECT_EQ(Toolkit::TheScreen().At(2, MessageRow).Attr, CurrentLook().ListMessage);
    b.Dispose();
  }
}

TEST_F(BrowserSearch, AfterTheSearchTheKeysAreTheBrowsersAgain) {
  FileBrowser b;
  SetUpBrowser(b);
  tk.Console.Push({'/', 'z', KeyEnter, 'C'});
  ASSERT_TRUE(BrowseUntilDone(b));
  EXPECT_EQ(b.EndingKey(), 'C');
  EXPECT_EQ(b.CurrentEntry().Name, "zelda.smc");
  tk.Console.Push({'/', 'z', KeyEsc, KeyEsc});
  ASSERT_TRUE(BrowseUntilDone(b));
  EXPECT_EQ(b.EndingKey(), KeyEsc);
}

// An empty directory lists the "No Files" line and the way up: the line names no file, so a
// search never lands on it, whatever it types.
class BrowserSearchEmpty : public TempDirTest {
 protected:
  test::ToolkitFixture tk;
};

TEST_F(BrowserSearchEmpty, TheNoFilesLineIsNeverFound) {
  const struct {
    std::vector<KeyCode> keys;
    const char* current;
    const char* message;
  } cases[] = {
      {{'/', 'n', 'o'}, "No Files", " /no  (not found) "},
      {{'/', 'F', 'i', 'l', 'e', 's'}, "No Files", " /Files  (not found) "},
      {{'/', '.'}, "..", " /. "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    FileBrowser b;
    SetUpBrowser(b);
    for (KeyCode k : c.keys) tk.Console.Push(k);
    EXPECT_FALSE(BrowseUntilDone(b));
    EXPECT_EQ(b.CurrentEntry().Name, c.current);
    const std::string message = Toolkit::TheScreen().Text(2, 79, MessageRow);
    EXPECT_TRUE(message.starts_with(c.message)) << message;
    b.Dispose();
  }
}

// Names beyond ASCII, a paste, and the next and previous match.
class BrowserSearchText : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // By name: "..", "Mario Kart.sfc", "Pokémon Ø.sfc", "Super Mario World.sfc", "pokÉmon.smc".
    MakeFile("Pok\xc3\xa9mon \xc3\x98.sfc");
    MakeFile("pok\xc3\x89mon.smc");
    MakeFile("Super Mario World.sfc");
    MakeFile("Mario Kart.sfc");
  }
  test::ToolkitFixture tk;
};

TEST_F(BrowserSearchText, AnyTextIsFoundAsciiCaseFoldedTheRestExactly) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    std::string paste;  // pasted after the keys, when not empty
    const char* current;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a character beyond ASCII",
       {'/', KeyText(0xE9)},
       "",
       "Pok\xc3\xa9mon \xc3\x98.sfc",
       " /\xc3\xa9 "},
      {"exact beyond ASCII: É is not é",
       {'/', KeyText(0xC9)},
       "",
       "pok\xc3\x89mon.smc",
       " /\xc3\x89 "},
      {"ASCII around it still folded",
       {'/', 'P', 'O', 'K', KeyText(0xC9)},
       "",
       "pok\xc3\x89mon.smc",
       " /POK\xc3\x89 "},
      {"Backspace takes the whole character",
       {'/', 'o', KeyText(0xD8), KeyBackspace},
       "",
       "Mario Kart.sfc",
       " /o "},
      {"a paste is text", {'/'}, "mon \xc3\x98", "Pok\xc3\xa9mon \xc3\x98.sfc", " /mon \xc3\x98 "},
      {"a paste adds to what was typed", {'/', 'w'}, "orld", "Super Mario World.sfc", " /world "},
      {"controls and broken bytes in a paste are left out",
       {'/'},
       "Ka\r\n\x1b\xff\x80rt",
       "Mario Kart.sfc",
       " /Kart "},
      {"a surrogate, an overlong form and a C1 control in a paste are left out",
       {'/'},
       "Ka\xed\xa0\x80\xc0\xafr\xc2\x85t",
       "Mario Kart.sfc",
       " /Kart "},
      {"Ctrl+N goes to the next match",
       {'/', 'm', 'a', 'r', 'i', 'o', KeyCtrlN},
       "",
       "Super Mario World.sfc",
       " /mario "},
      {"Ctrl+N goes round past the end",
       {'/', 'm', 'a', 'r', 'i', 'o', KeyCtrlN, KeyCtrlN},
       "",
       "Mario Kart.sfc",
       " /mario "},
      {"Ctrl+P goes back round past the start",
       {'/', 'm', 'a', 'r', 'i', 'o', KeyCtrlP},
       "",
       "Super Mario World.sfc",
       " /mario "},
      {"typing goes on from the match Ctrl+N found",
       {'/', 'm', 'a', 'r', 'i', 'o', KeyCtrlN, ' '},
       "",
       "Super Mario World.sfc",
       " /mario  "},
      {"Ctrl+N without a match", {'/', 'q', KeyCtrlN}, "", "..", " /q  (not found) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileBrowser b;
    SetUpBrowser(b);
    for (KeyCode k : c.keys) tk.Console.Push(k);
    if (!c.paste.empty()) tk.Console.PushPaste(c.paste);
    EXPECT_FALSE(BrowseUntilDone(b));
    EXPECT_EQ(b.CurrentEntry().Name, c.current);
    const std::string message = Toolkit::TheScreen().Text(2, 79, MessageRow);
    EXPECT_TRUE(message.starts_with(c.message)) << message;
    b.Dispose();
  }
}

TEST_F(BrowserSearchText, APasteOutsideASearchIsDropped) {
  FileBrowser b;
  SetUpBrowser(b);
  tk.Console.PushPaste("C");  // would convert if it were a key
  tk.Console.Push(KeyRight);
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(b.CurrentEntry().Name, "Mario Kart.sfc");
}

TEST_F(BrowserSearchText, TheTextStopsAtTheLongestNameAndTheRestIsIgnored) {
  // No name is longer than 255 bytes, so neither is the text: what is typed beyond it is
  // dropped, Backspace then works on what was kept, and Enter still ends the search.
  const std::string name(230, 'a');
  MakeFile(name);
  FileBrowser b;
  SetUpBrowser(b);
  tk.Console.Push('/');
  for (int i = 0; i < 300; ++i) tk.Console.Push('a');
  for (int i = 0; i < 45; ++i) tk.Console.Push(KeyBackspace);
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(b.CurrentEntry().Name, name);  // 210 letters, found
  const std::string message = Toolkit::TheScreen().Text(2, 79, MessageRow);
  EXPECT_EQ(message.find("not found"), std::string::npos) << message;

  // Typed ahead all at once, the search is the same.
  FileBrowser again;
  SetUpBrowser(again);
  tk.Console.Push('/');
  for (int i = 0; i < 255; ++i) tk.Console.PushTogether({'a'});
  tk.Console.PushTogether({KeyText(0xE9), KeyBackspace, KeyEnter});
  EXPECT_FALSE(BrowseUntilDone(again));
  EXPECT_EQ(again.CurrentEntry().Name, name);  // the last match of 254 letters typed
}

// The text holds up to 255 bytes, as long as the longest name: a character that would take it
// past them is refused whole.
TEST(SearchTextLength, UpTo255BytesAndNoCharacterCut) {
  SearchText text;
  for (int i = 0; i < 254; ++i) ASSERT_TRUE(text.Add(U'a'));
  EXPECT_FALSE(text.Add(U'\u00E9'));  // two bytes: one too many
  EXPECT_TRUE(text.Add(U'a'));
  EXPECT_EQ(text.Bytes().size(), MaxSearchBytes);
  EXPECT_FALSE(text.Add(U'a'));
  EXPECT_EQ(text.Bytes().size(), 255u);
  EXPECT_TRUE(text.Backspace());
  EXPECT_FALSE(text.AddPasted("\u00E9\u00E9"));
  EXPECT_TRUE(text.AddPasted("ab"));
  EXPECT_EQ(text.Bytes(), std::string(254, 'a') + "a");
}

}  // namespace
}  // namespace vornis::browser_test
