// The long-name view's column for the databases' marks: the first screen shows none checked
// yet, the background fills them in, the visible rows first, and a key typed meanwhile is
// shown before the next file is looked up.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/browser/browser_fixture.h"

namespace vornis::browser_test {
namespace {

using MatchColumn = TempDirTest;

TEST_F(MatchColumn, FillsInBehindTheFirstScreenWithoutDelayingKeys) {
  MakeFile("A.SFC");
  MakeFile("B.SFC");
  MakeFile("C.SFC");
  MakeDir("D");
  test::ToolkitFixture tk;
  FileBrowser b;
  SetUpBrowser(b);
  b.SetLongNames(true);
  const std::map<std::string, MatchMark> marks{
      {"A.SFC", MatchMark::Verified}, {"B.SFC", MatchMark::Unknown}, {"C.SFC", MatchMark::BadDump}};
  std::vector<std::string> asked;
  std::optional<std::size_t> askedWhenShown;
  bool pushed = false;
  b.SetMatchLook([&](const FileEntry& e) {
    asked.push_back(e.Name);
    if (asked.size() == 1) {
      tk.Console.PushTogether({KeyDown});
      pushed = true;
    }
    return marks.at(e.Name);
  });
  std::string first;
  tk.Console.OnPresent = [&] {
    if (first.empty()) first = tk.Console.Presented().Text(2, 79, 4);
    if (pushed && !askedWhenShown) askedWhenShown = asked.size();
  };
  EXPECT_FALSE(BrowseUntilDone(b));
  // The first screen: no file looked up yet.
  EXPECT_NE(first.find("\u2026"), std::string::npos) << first;
  // The Down typed during the first look was shown before the second.
  ASSERT_TRUE(askedWhenShown);
  EXPECT_EQ(*askedWhenShown, 1u);
  EXPECT_EQ(asked, (std::vector<std::string>{"A.SFC", "B.SFC", "C.SFC"}));  // never the folder
  const Screen& s = tk.Console.Presented();
  EXPECT_NE(s.Text(2, 79, 4).find("\u221A verified"), std::string::npos) << s.Text(2, 79, 4);
  EXPECT_NE(s.Text(2, 79, 5).find("? unknown"), std::string::npos) << s.Text(2, 79, 5);
  EXPECT_NE(s.Text(2, 79, 6).find("! bad dump"), std::string::npos) << s.Text(2, 79, 6);
  EXPECT_EQ(s.Text(2, 79, 7).find("\u2026"), std::string::npos) << s.Text(2, 79, 7);
}

}  // namespace
}  // namespace vornis::browser_test
