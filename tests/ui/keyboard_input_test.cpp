#include "ui/keyboard_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/program_exit.h"
#include "tests/support/scripted_console.h"
#include "ui/mouse_service.h"

namespace vornis {
namespace {

std::vector<char> events;
void RecordingIdle() {
  events.push_back('i');
}

TEST(KeyboardInput, IdleRoutineRunsBeforeEveryTestForAKey) {
  test::ToolkitFixture tk;
  events.clear();
  KeyboardInput::InstallIdleRoutine(&RecordingIdle);
  int tests = 0;
  tk.Console.OnWait = [&] {
    events.push_back('t');
    if (++tests == 3) tk.Console.Push('a');
  };
  EXPECT_EQ(KeyboardInput::ReadKey(), 'a');
  EXPECT_EQ(std::string(events.begin(), events.end()), "ititit");
}

TEST(KeyboardInput, IdleRoutineRunsOnceEvenWithAKeyWaiting) {
  test::ToolkitFixture tk;
  events.clear();
  KeyboardInput::InstallIdleRoutine(&RecordingIdle);
  tk.Console.PushTogether({'x', 'y'});
  EXPECT_EQ(KeyboardInput::ReadKey(), 'x');
  EXPECT_EQ(KeyboardInput::ReadKey(), 'y');
  EXPECT_EQ(events.size(), 2u);
}

TEST(KeyboardInput, ScreenIsPresentedBeforeAWaitWithNothingTyped) {
  test::ToolkitFixture tk;
  tk.Console.OnWait = [&] {
    if (tk.Console.Waits() == 2) tk.Console.Push(KeyEnter);
  };
  EXPECT_EQ(KeyboardInput::ReadKey(), KeyEnter);
  EXPECT_EQ(tk.Console.Presents(), 1);
}

TEST(KeyboardInput, BurstOfKeysIsPresentedOnceAfterItsLastKey) {
  test::ToolkitFixture tk;
  events.clear();
  KeyboardInput::InstallIdleRoutine(&RecordingIdle);
  tk.Console.PushTogether({'a', 'b', 'c', 'd'});
  for (KeyCode want : {'a', 'b', 'c', 'd'}) EXPECT_EQ(KeyboardInput::ReadKey(), want);
  EXPECT_EQ(events.size(), 4u);  // every key still had its idle tick
  EXPECT_EQ(tk.Console.Presents(), 0);
  tk.Console.PushTogether({'e'});
  Delay(90);  // input pending: no frame either
  EXPECT_EQ(tk.Console.Presents(), 0);
  EXPECT_EQ(KeyboardInput::ReadKey(), 'e');
  KeyboardInput::InstallIdleRoutine(nullptr);
  EXPECT_THROW(KeyboardInput::ReadKey(), test::ScriptExhausted);
  EXPECT_EQ(tk.Console.Presents(), 1);  // nothing left: the screen is shown
}

TEST(KeyboardInput, FlushKeysDropsWhatWasTypedAhead) {
  test::ToolkitFixture tk;
  tk.Console.PushTogether({'a', 'b', 'c'});
  tk.Console.Push('d');
  EXPECT_EQ(KeyboardInput::ReadKey(), 'a');
  KeyboardInput::FlushKeys();
  EXPECT_EQ(KeyboardInput::ReadKey(), 'd');
}

TEST(KeyboardInput, DelayWaitsForInputNotBusily) {
  test::ToolkitFixture tk;
  tk.Console.Push('k');
  Delay(90);
  // The key that ended the pause is still there to read.
  EXPECT_EQ(KeyboardInput::ReadKey(), 'k');
}

TEST(KeyboardInput, LookingForCtrlCKeepsEveryKeyInOrder) {
  test::ToolkitFixture tk;
  tk.Console.PushTogether({'a', 'b'});
  EXPECT_FALSE(KeyboardInput::CtrlCWaiting());
  tk.Console.PushTogether({'c'});
  EXPECT_FALSE(KeyboardInput::CtrlCWaiting());
  Delay(90);  // keys set aside still end a pause at once
  EXPECT_EQ(tk.Console.WaitedMs(), 0);
  for (KeyCode want : {'a', 'b', 'c'}) EXPECT_EQ(KeyboardInput::ReadKey(), want);
  tk.Console.PushTogether({'d', KeyCtrlC});
  EXPECT_TRUE(KeyboardInput::CtrlCWaiting());
  EXPECT_EQ(KeyboardInput::ReadKey(), 'd');
  KeyboardInput::FlushKeys();  // the Ctrl+C set aside goes with the rest
  EXPECT_THROW(KeyboardInput::ReadKey(), test::ScriptExhausted);
}

// Steps of background work run between tests for a key, in reads and in pauses alike, after
// the screen is presented; a key waiting is read before the next step; done, the wait blocks.
TEST(KeyboardInput, BackgroundWorkRunsAStepBetweenKeyTestsUntilDone) {
  test::ToolkitFixture tk;
  events.clear();
  int left = 5;
  KeyboardInput::SetBackgroundWork([&] {
    events.push_back(tk.Console.Presents() > 0 ? 's' : '!');
    return --left > 0;
  });
  bool typed = false;
  tk.Console.OnWait = [&] {
    events.push_back('t');
    if (left == 3 && !typed) tk.Console.PushTogether({'k'}), typed = true;
  };
  EXPECT_EQ(KeyboardInput::ReadKey(), 'k');
  EXPECT_EQ(std::string(events.begin(), events.end()), "tstst");
  events.clear();
  Delay(90);  // the last steps, then the rest of the pause waited for
  EXPECT_EQ(left, 0);
  EXPECT_EQ(std::string(events.begin(), events.end()), "tstststt");
  EXPECT_GT(tk.Console.WaitedMs(), 0);
  EXPECT_THROW(KeyboardInput::ReadKey(), test::ScriptExhausted);  // nothing left: it blocks
}

// Work that reads no keys looks for a Ctrl+C among those typed meanwhile: one set aside so is
// still seen when the work takes the keys waiting, and a mouse report taken meanwhile is
// dropped (the screen it pointed at has moved on by the time a key is read).
TEST(KeyboardInput, WorkThatReadsNoKeysSeesACtrlCSetAsideAndDropsMouseReports) {
  test::ToolkitFixture tk;
  tk.Console.PushTogether({'a', KeyCtrlC});
  EXPECT_TRUE(KeyboardInput::CtrlCWaiting());
  EXPECT_TRUE(KeyboardInput::TakeWaitingCtrlC());
  EXPECT_FALSE(KeyboardInput::CtrlCWaiting());
  EXPECT_FALSE(KeyboardInput::TakeWaitingCtrlC());

  tk.Console.PushMouse(MouseEvent{.X = 10, .Y = 10});
  tk.Console.Push('k');
  Toolkit::Present();  // the report arrives on what is shown
  EXPECT_FALSE(KeyboardInput::CtrlCWaiting());
  EXPECT_EQ(KeyboardInput::ReadKey(), 'k');
}

// A click counts only inside the mouse area, and not at all with the mouse off.
TEST(KeyboardInput, ClicksOutsideTheMouseAreaOrWithTheMouseOffAreNoKeys) {
  test::ToolkitFixture tk;
  MouseService::LimitMouseArea(5, 5, 20, 10);
  for (const MouseEvent& outside :
       {MouseEvent{.X = 4, .Y = 5}, MouseEvent{.X = 21, .Y = 10}, MouseEvent{.X = 5, .Y = 11}}) {
    tk.Console.PushMouse(outside);
    tk.Console.Push('k');
    EXPECT_EQ(KeyboardInput::ReadKey(), 'k') << outside.X << "," << outside.Y;
  }
  tk.Console.PushMouse(MouseEvent{.X = 20, .Y = 5});
  EXPECT_EQ(KeyboardInput::ReadKey(), KeyMouse);
  EXPECT_EQ(KeyboardInput::LastMouse().X, 20);
  KeyboardInput::SetMouseInputMode(0);
  tk.Console.PushMouse(MouseEvent{.X = 6, .Y = 6});
  tk.Console.Push('m');
  EXPECT_EQ(KeyboardInput::ReadKey(), 'm');
}

// Ctrl+C in a key wait is never a key: it ends the program, with "^C" and code 255.
TEST(KeyboardInput, CtrlCEndsTheProgramWith255) {
  test::ToolkitFixture tk;
  tk.Console.Push({'a', KeyCtrlC});
  EXPECT_EQ(KeyboardInput::ReadKey(), 'a');
  try {
    KeyboardInput::ReadKey();
    ADD_FAILURE() << "Ctrl+C came back as a key";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.Code, 255);
    EXPECT_EQ(end.FinalText, "^C\n");
  }
}

}  // namespace
}  // namespace vornis
