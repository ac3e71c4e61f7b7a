// The sort dialog as a user drives it from the main screen.
#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

class E2eSortDialog : public Scenario {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    for (const char* name : {"B.SMC", "A.ROM", "C.MGD"}) ASSERT_TRUE(dir.AddFile(name, name));
    Start();
  }
  const std::vector<std::string> Names = {"../", "A.ROM", "B.SMC", "C.MGD"};

  void OpenDialog() {
    s->Type("S");
    ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
      return TextAt(t, 25, 2, 34).find("Directory Sort Options") != std::string::npos;
    })) << Explain(*s, "the sort dialog");
  }
};

std::vector<std::string> Files(std::vector<std::string> listed) {
  std::erase(listed, "../");
  return listed;
}

TEST_F(E2eSortDialog, ExtDescendingOkResortsWithTheHighlightOnTop) {
  ASSERT_EQ(ListedOrder(s->Screen(), Names), Names) << s->Dump();
  ASSERT_TRUE(Select(*s, "B.SMC", Names)) << Explain(*s, "B.SMC highlighted");
  OpenDialog();
  s->Type("E");
  s->Type("D");
  s->Type("O");
  const std::vector<std::string> byExtDown = {"B.SMC", "A.ROM", "C.MGD"};
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return MainScreenShown(t) && Files(ListedOrder(t, Names)) == byExtDown &&
           TextAt(t, 25, 2, 34).find("Directory Sort Options") == std::string::npos;
  })) << Explain(*s, "the list by extension, descending");
  EXPECT_EQ(Highlighted(s->Screen(), Names), ListedOrder(s->Screen(), Names).front()) << s->Dump();
}

TEST_F(E2eSortDialog, EscLeavesListAndHighlightAsTheyWere) {
  ASSERT_TRUE(Select(*s, "C.MGD", Names)) << Explain(*s, "C.MGD highlighted");
  const std::string before = Snapshot(s->Screen(), 2, 25);
  OpenDialog();
  s->Type("E");  // a choice made, then abandoned
  s->Press(Key::Escape);
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return Snapshot(t, 2, 25) == before; }))
      << Explain(*s, "the main screen as before the dialog");
}

}  // namespace
}  // namespace vornis::e2e
