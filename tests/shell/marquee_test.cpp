#include "shell/marquee.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scripted_console.h"
#include "ui/keyboard_input.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

std::string Rotated(const std::string& s, std::size_t n) {
  n %= s.size();
  return s.substr(n) + s.substr(0, n);
}

std::string Row1() {
  return Toolkit::TheScreen().RowText(1);
}

class Marquee : public ::testing::Test {
 protected:
  void SetUp() override { MarqueeText = MarqueeAdvert; }
  test::ToolkitFixture tk;
};

TEST_F(Marquee, AdvertFillsTheRowExactly) {
  EXPECT_EQ(std::string(MarqueeAdvert).size(), 80u);
}

TEST_F(Marquee, EachTickShowsTheTextThenRotatesItByOne) {
  const std::string text = MarqueeAdvert;
  MarqueeTick();
  EXPECT_EQ(Row1(), text);
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(Toolkit::TheScreen().At(x, 1).Attr, 15);
  MarqueeTick();
  EXPECT_EQ(Row1(), Rotated(text, 1));
  for (int i = 2; i < 80; ++i) MarqueeTick();
  EXPECT_EQ(Row1(), Rotated(text, 79));
  EXPECT_EQ(MarqueeText.str(), text);  // 80 ticks bring it back
  // A full turn: 80 ticks of 90 ms.
  EXPECT_EQ(tk.Console.WaitedMs(), 7200);
}

TEST_F(Marquee, EveryKeyReadTicksAndTheRotationCarriesOver) {
  const std::string text = MarqueeAdvert;
  KeyboardInput::InstallIdleRoutine(&MarqueeTick);
  tk.Console.PushTogether({'a', 'b'});
  KeyboardInput::ReadKey();
  EXPECT_EQ(Row1(), text);  // a key already waiting still costs one tick
  KeyboardInput::ReadKey();
  EXPECT_EQ(Row1(), Rotated(text, 1));
  int polls = 0;
  tk.Console.OnWait = [&] {
    if (++polls == 7) tk.Console.Push('c');
  };
  KeyboardInput::ReadKey();
  // Each idle pass tests for a key three times (before the tick's pause, the pause, the
  // reader's test); the key typed at the seventh comes in the pause: three more ticks.
  EXPECT_EQ(Row1(), Rotated(text, 4));
}

TEST_F(Marquee, WritesTheScreenTopLeftWhileAWindowIsOpen) {
  ScreenWriter::FillWholeScreen(15, 0xB1);
  ToolkitWindow w;
  w.SetFrame(25, 10, 65, 21, FrameStyle::SingleDouble);
  w.Draw();
  const Screen before = Toolkit::TheScreen();
  MarqueeTick();
  EXPECT_EQ(Row1(), std::string(MarqueeAdvert));
  for (int y = 2; y <= 25; ++y) EXPECT_EQ(Toolkit::TheScreen().RowText(y), before.RowText(y));
  // Window-relative writing is back in force after the tick.
  ScreenWriter::WriteTextAt(1, 1, 0x1F, "in");
  EXPECT_EQ(Toolkit::TheScreen().Text(26, 27, 11), "in");
}

}  // namespace
}  // namespace vornis
