// Finding a file by a piece of its name, in the real program.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

using E2eSearch = Scenario;

TEST_F(E2eSearch, SlashFindsByNameAndEscEndsOnlyTheSearch) {
  Start();
  auto message = [](const TerminalScreen& t) { return TextAt(t, 2, 22, 40); };
  s->Type("/fo");
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return message(t).starts_with(" /fo "); }))
      << Explain(*s, "the search text on the message line");
  // Esc ends the search on the name holding "fo" whatever its case, and the program goes on.
  s->Press(Key::Escape);
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return message(t).starts_with(" STARFOX.SMC ");
  })) << Explain(*s, "the search ended on STARFOX.SMC");
  s->Press(Key::Escape);  // now Esc quits
  const auto status = s->WaitExit();
  ASSERT_TRUE(status) << Explain(*s, "the program's end");
  EXPECT_TRUE(status->Exited);
  EXPECT_EQ(status->Code, 0);
}

}  // namespace
}  // namespace vornis::e2e
