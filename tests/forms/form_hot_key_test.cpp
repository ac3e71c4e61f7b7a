#include "forms/hot_key.h"

#include <gtest/gtest.h>

#include "ui/cp437.h"

namespace vornis {
namespace {

TEST(HotKeyLabel, ParsesTheMarkedLetterAndDropsTheTildes) {
  struct Case {
    const char* label;
    const char* shown;
    int index;
    char letter;
  };
  const Case cases[] = {
      {"   ~O~K   ", "   OK   ", 3, 'O'},
      {"Nat~u~ral DOS", "Natural DOS", 3, 'U'},
      {"plain", "plain", -1, 0},
      {"~A~b~c~", "Abc", 0, 'A'},  // only the first pair marks
      {"end~", "end", -1, 0},      // a lone tilde at the end marks nothing
      {"~~x", "x", -1, 0},
  };
  for (const Case& c : cases) {
    const HotKeyLabel l = ParseHotKeyLabel(c.label);
    EXPECT_EQ(l.Text, Cp437(c.shown)) << c.label;
    EXPECT_EQ(l.HotIndex, c.index) << c.label;
    EXPECT_EQ(l.Letter, c.letter) << c.label;
  }
}

TEST(HotKeyLabel, MatchingRaisesLowerCaseAndKeepsAltApart) {
  const HotKeyLabel ok = ParseHotKeyLabel("~o~k");
  EXPECT_EQ(EffectiveHotKey(HotKeyFromLabel, ok, HotKeyStyle::Plain), 'O');
  EXPECT_EQ(EffectiveHotKey(HotKeyFromLabel, ok, HotKeyStyle::Alt), KeyAlt('O'));
  EXPECT_EQ(EffectiveHotKey(KeyAlt('C'), ok, HotKeyStyle::Plain), KeyAlt('C'));
  EXPECT_EQ(EffectiveHotKey(HotKeyFromLabel, ParseHotKeyLabel("x"), HotKeyStyle::Plain), KeyNone);
  EXPECT_TRUE(HotKeyMatches('O', 'o'));
  EXPECT_TRUE(HotKeyMatches('o', 'O'));
  EXPECT_FALSE(HotKeyMatches('O', KeyAlt('O')));
  EXPECT_FALSE(HotKeyMatches(KeyAlt('O'), 'O'));
  EXPECT_FALSE(HotKeyMatches(KeyNone, KeyNone));
}

}  // namespace
}  // namespace vornis
