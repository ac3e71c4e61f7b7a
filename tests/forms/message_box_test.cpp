#include "forms/message_box.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_console.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

using test::ScriptExhausted;
using test::ToolkitFixture;

// The conversion command's error box.
void RunErrorBox() {
  MessageBox box(FrameStyle::Single, std::string_view(" Convert Error: "));
  box.AddLine(std::string_view(""));
  box.AddLine(std::string_view(" The item you selected is not a "));
  box.AddLine(std::string_view(" recognizable cartridge format. "));
  box.AddLine(std::string_view(""));
  box.AddLine(std::string_view(" Check the file and try again.  "));
  box.AddLine(std::string_view(""));
  box.SetButton("  ~O~K  ");
  box.Run();
}

std::string Times(std::string_view text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// Where the error box's OK button takes the cursor: its hot key.
constexpr int HotKeyX = 38;
constexpr int ButtonY = 14;

TEST(MessageBox, ErrorBoxIsSizedToItsLinesAndCentred) {
  ToolkitFixture tk;
  ScreenWriter::FillWholeScreen(0x0F, 0xB1);
  EXPECT_THROW(RunErrorBox(), ScriptExhausted);
  const Screen& s = tk.Console.Presented();
  // The frame at columns 23-56, rows 7-16, the shade around it untouched; the lines from the
  // interior's first column, the button below them with its label's tildes gone.
  EXPECT_EQ(test::Region(s, 22, 6, 57, 17),
            "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n"
            "▒┌──────── Convert Error: ────────┐▒\n"
            "▒│                                │▒\n"
            "▒│ The item you selected is not a │▒\n"
            "▒│ recognizable cartridge format. │▒\n"
            "▒│                                │▒\n"
            "▒│ Check the file and try again.  │▒\n"
            "▒│                                │▒\n"
            "▒│              OK  ▄             │▒\n"
            "▒│             ▀▀▀▀▀▀             │▒\n"
            "▒└────────────────────────────────┘▒\n"
            "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n");
  EXPECT_EQ(s.At(24, 9).Attr, CurrentLook().BoxBody);
  EXPECT_EQ(s.At(HotKeyX, ButtonY).Attr, CurrentLook().ButtonFocusedHotKey);
  EXPECT_EQ(s.At(HotKeyX + 1, ButtonY).Attr, CurrentLook().ButtonFocused);
  EXPECT_EQ(s.CursorX, HotKeyX);
  EXPECT_EQ(s.CursorY, ButtonY);
}

TEST(MessageBox, ClosingKeysPutTheScreenBackExactly) {
  for (KeyCode key : {KeyCode{'O'}, KeyCode{'o'}, KeyEsc, KeyEnter}) {
    ToolkitFixture tk;
    ScreenWriter::FillWholeScreen(0x0F, 0xB1);
    ScreenWriter::WriteTextAt(20, 10, 0x1E, "under the box");
    ScreenWriter::MoveCursor(5, 20);
    ScreenWriter::HideCursor();
    const Screen before = Toolkit::TheScreen();
    tk.Console.Push(key);
    RunErrorBox();
    EXPECT_TRUE(test::SameScreen(before, Toolkit::TheScreen())) << "key " << key;
  }
}

TEST(MessageBox, TakesTheMonochromeColoursOnAMonochromeDisplay) {
  ToolkitFixture tk(false);
  RestoreLookDefaults();
  EXPECT_THROW(RunErrorBox(), ScriptExhausted);
  const Screen& s = tk.Console.Presented();
  EXPECT_EQ(s.At(23, 7).Attr, MonochromeLook().BoxFrame);
  EXPECT_EQ(s.At(24, 9).Attr, MonochromeLook().BoxBody);
  EXPECT_EQ(s.At(HotKeyX, ButtonY).Attr, MonochromeLook().ButtonFocusedHotKey);
}

TEST(MessageBox, OtherKeysLeaveItOpen) {
  ToolkitFixture tk;
  tk.Console.Push({'x', KeyF10, KeyTab, KeyAlt('O'), KeySpace});
  EXPECT_THROW(RunErrorBox(), ScriptExhausted);
  EXPECT_EQ(tk.Console.Pending(), 0u);
}

TEST(MessageBox, WidensForItsTitleAndKeepsInsideTheScreen) {
  {
    ToolkitFixture tk;
    MessageBox box(FrameStyle::Single, std::string_view(" A title longer than its line "));
    box.AddLine(std::string_view("short"));
    EXPECT_THROW(box.Run(), ScriptExhausted);
    EXPECT_EQ(test::Region(tk.Console.Presented(), 23, 10, 56, 13),
              "┌─ A title longer than its line ─┐\n"
              "│short                           │\n"
              "│              OK  ▄             │\n"
              "│             ▀▀▀▀▀▀             │\n");
  }
  ToolkitFixture tk;
  MessageBox box(FrameStyle::Double, std::string_view("T"));
  box.AddLine(std::string_view("short"));
  box.AddLine(std::string(120, 'x'));
  EXPECT_THROW(box.Run(), ScriptExhausted);
  // As wide as the screen, the long line cut at the frame.
  EXPECT_EQ(test::Region(tk.Console.Presented(), 1, 9, 80, 11),
            "╔" + Times("═", 38) + "T" + Times("═", 39) + "╗\n" +  //
                "║short" + std::string(73, ' ') + "║\n" +          //
                "║" + std::string(78, 'x') + "║\n");
}

}  // namespace
}  // namespace vornis
