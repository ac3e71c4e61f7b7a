// The view the user chose is kept for the next start, in the state file alone, and --view
// chooses at start; a state file that cannot be taken is told and the program starts as
// designed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

class E2eViewState : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    ASSERT_TRUE(state.AddDir("x"));
  }
  SessionOptions Options(std::vector<std::string> args = {}) {
    SessionOptions o = VornisIn(dir);
    o.Args.insert(o.Args.begin(), args.begin(), args.end());
    o.Env.emplace_back("XDG_STATE_HOME", state / "x");
    return o;
  }
  std::string Kept() {
    std::ifstream in(state / "x/vornis/state");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static bool LongView(const TerminalScreen& t) {
    return TextAt(t, 2, 4, 13) == " CONTRA3.MGD " && TextAt(t, 56, 5, 5) == "<DIR>";
  }
  static bool Columns(const TerminalScreen& t) { return TextAt(t, 19, 3, 11) == "CONTRA3.MGD"; }
  void Quit() {
    s->Press(Key::Escape);
    ASSERT_TRUE(s->WaitExit());
  }
  TempDir state;
};

TEST_F(E2eViewState, F2ChosenIsTheViewOfTheNextStart) {
  Start(Options());
  EXPECT_TRUE(s->WaitFor(Columns)) << Explain(*s, "the columns, as designed, at the first start");
  s->Press(Key::F2);
  ASSERT_TRUE(s->WaitFor(LongView)) << Explain(*s, "long names");
  Quit();
  EXPECT_EQ(Kept(), "view=long\n");

  Start(Options());
  EXPECT_TRUE(s->WaitFor(LongView)) << Explain(*s, "long names again");
  Quit();
  // --view chooses for this run and keeps nothing itself.
  Start(Options({"--view", "columns"}));
  EXPECT_TRUE(s->WaitFor(Columns)) << Explain(*s, "--view columns");
  Quit();
  EXPECT_EQ(Kept(), "view=long\n");
}

TEST_F(E2eViewState, AnOrderChosenIsKeptToo) {
  Start(Options());
  // Sort by size, descending: the sort dialog's hot keys.
  s->Type("s");
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return t.Dump().find("Directory Sort Options") != std::string::npos;
  })) << Explain(*s, "the sort dialog");
  s->Type("s");
  s->Type("d");
  s->Type("o");
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return t.Dump().find("Directory Sort Options") == std::string::npos;
  })) << Explain(*s, "the dialog closed");
  Quit();
  EXPECT_EQ(Kept(), "view=columns\nsort=size descending\n");
}

TEST_F(E2eViewState, AStateFileThatCannotBeTakenIsToldAndTheDesignStarts) {
  ASSERT_TRUE(state.AddDir("x/vornis"));
  ASSERT_TRUE(state.AddFile("x/vornis/state", "view=sideways\n"));
  Start(Options());
  EXPECT_TRUE(s->WaitFor(Columns)) << Explain(*s, "the columns");
  Quit();
  // Told before the screen was taken, so it is there once the screen is given back.
  const std::string told =
      "vornis: " + (state / "x/vornis/state") + ": not understood; the view kept there is not used";
  std::string shown;
  for (int row = 1; row <= 3; ++row) shown += s->Screen().RowText(row);
  EXPECT_TRUE(shown.starts_with(told)) << s->Screen().Dump();
}

}  // namespace
}  // namespace vornis::e2e
