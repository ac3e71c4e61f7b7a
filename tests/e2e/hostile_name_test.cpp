// File names are outside bytes: whatever they hold, the terminal only shows them.
#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

class E2eHostileNames : public Scenario {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }
};

TEST_F(E2eHostileNames, AreListedAsGlyphsAndLeaveTheTerminalAlone) {
  // name bytes -> what the list shows
  const std::vector<std::pair<std::string, std::string>> names = {
      {"\x1b]2;PWN\x07", "←]2;PWN•"},  // set the window title
      {"\x1b[?1049l", "←[?1049l"},     // leave the alternate screen
      {"\x1b[?1000h", "←[?1000h"},     // switch mouse reporting on
      {"\x1b"
       "c",
       "←c"},                       // reset the terminal
      {"caf\xe9.ROM", "cafΘ.ROM"},  // Latin-1, not UTF-8
      {"\xc2\x9b"
       "41m\xe2\x80\xaeX",
       "\uFFFD41m\uFFFDX"},  // C1 CSI, right-to-left override
  };
  std::vector<std::string> labels = {"../"};
  for (const auto& [bytes, shown] : names) {
    ASSERT_TRUE(dir.AddFile(bytes, "x"));
    labels.push_back(shown);
  }
  Start();
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return ListedOrder(t, labels).size() == labels.size();
  })) << Explain(*s, "every name listed");

  auto untouched = [this](const char* when) {
    const TerminalScreen& t = s->Screen();
    EXPECT_EQ(t.Title(), "") << when;
    EXPECT_TRUE(t.AltScreen()) << when;
    EXPECT_EQ(t.MouseMode(), TerminalScreen::MouseDrags) << when;  // the program's own reporting
    EXPECT_FALSE(t.ReverseVideo()) << when;
    EXPECT_TRUE(MainScreenShown(t)) << when << "\n" << t.Dump();
    EXPECT_EQ(RunAttr(t, 12, 24, 55), 19) << when;
    EXPECT_EQ(RunAttr(t, 1, 25, 80), 15) << when;
  };
  untouched("listed");
  // The message line shows each name in turn.
  ASSERT_TRUE(Select(*s, ListedOrder(s->Screen(), labels).back(), labels))
      << Explain(*s, "the highlight on the last name");
  untouched("after the message line showed every name");
}

}  // namespace
}  // namespace vornis::e2e
