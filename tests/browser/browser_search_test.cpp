#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace vornis::browser_test
