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

TEST_F(E2eSearch, TypedAndPastedTextBeyondAsciiFindsTheName) {
  ASSERT_TRUE(dir.AddFile("Pok\xc3\xa9mon \xe2\x98\x85.sfc", "x"));
  ASSERT_TRUE(dir.AddFile("Pokemon.sfc", "x"));
  Start();
  auto message = [](const TerminalScreen& t) { return TextAt(t, 2, 22, 40); };
  s->Type("/\xc3\xa9");  // typed é, as the terminal sends it
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return message(t).starts_with(" /\xc3\xa9 ");
  })) << Explain(*s, "the typed character on the message line");
  // A paste goes into the text, the star included.
  s->SendRaw("\x1b[200~mon \xe2\x98\x85\x1b[201~");
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return message(t).starts_with(" /\xc3\xa9mon \xe2\x98\x85 ");
  })) << Explain(*s, "the pasted text on the message line");
  s->Press(Key::Enter);
  EXPECT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return message(t).starts_with(" Pok\xc3\xa9mon \xe2\x98\x85.sfc ");
  })) << Explain(*s, "the search ended on the name");
}

}  // namespace
}  // namespace vornis::e2e
