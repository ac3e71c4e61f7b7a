#include "ui/forms/message_box.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_console.h"
#include "ui/cp437.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

using test::ScriptExhausted;
using test::ToolkitFixture;

// The conversion command's error box.
void RunErrorBox() {
  MessageBox box(FrameSingle, std::string_view(" Convert Error: "));
  box.AddLine(std::string_view(""));
  box.AddLine(std::string_view(" The item you selected is not a "));
  box.AddLine(std::string_view(" recognizable cartridge format. "));
  box.AddLine(std::string_view(""));
  box.AddLine(std::string_view(" Check the file and try again.  "));
  box.AddLine(std::string_view(""));
  box.SetButton("  ~O~K  ");
  box.Run();
}

std::string Glyph(std::uint8_t b) {
  std::string s;
  AppendUtf8(s, Cp437Glyph(b));
  return s;
}

TEST(MessageBox, ErrorBoxIsSizedToItsLinesAndCentred) {
  ToolkitFixture tk;
  ScreenWriter::FillWholeScreen(0x0F, 0xB1);
  EXPECT_THROW(RunErrorBox(), ScriptExhausted);
  const Screen& s = tk.Console.Presented();
  // Frame at columns 23-56, rows 7-16; the shade just outside it untouched.
  EXPECT_EQ(s.Text(23, 23, 7), Glyph(0xDA));
  EXPECT_EQ(s.Text(56, 56, 7), Glyph(0xBF));
  EXPECT_EQ(s.Text(23, 23, 16), Glyph(0xC0));
  EXPECT_EQ(s.Text(56, 56, 16), Glyph(0xD9));
  for (int y : {6, 17}) EXPECT_EQ(s.Text(23, 23, y), Glyph(0xB1)) << y;
  for (int x : {22, 57}) EXPECT_EQ(s.Text(x, x, 10), Glyph(0xB1)) << x;
  EXPECT_NE(s.RowText(7).find(" Convert Error: "), std::string::npos);
  // Lines from the interior's first column.
  EXPECT_EQ(s.Text(24, 55, 9), " The item you selected is not a ");
  EXPECT_EQ(s.Text(24, 55, 10), " recognizable cartridge format. ");
  EXPECT_EQ(s.Text(24, 55, 12), " Check the file and try again.  ");
  EXPECT_EQ(s.At(24, 9).Attr, CurrentLook().BoxBody);
  // The button below the lines, label without tildes, its O marked.
  const std::string buttonRow = s.Text(24, 55, 14);
  const auto at = buttonRow.find("  OK  ");
  ASSERT_NE(at, std::string::npos) << buttonRow;
  const int ox = 24 + static_cast<int>(at) + 2;
  EXPECT_EQ(s.At(ox, 14).Attr, CurrentLook().ButtonFocusedHotKey);
  EXPECT_EQ(s.CursorY, 14);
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
  EXPECT_EQ(s.At(s.CursorX, 14).Attr, MonochromeLook().ButtonFocusedHotKey);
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
    MessageBox box(FrameSingle, std::string_view(" A title longer than its line "));
    box.AddLine(std::string_view("short"));
    EXPECT_THROW(box.Run(), ScriptExhausted);
    EXPECT_NE(tk.Console.Presented().RowText(10).find(" A title longer than its line "),
              std::string::npos);
  }
  ToolkitFixture tk;
  MessageBox box(FrameDouble, std::string_view("T"));
  box.AddLine(std::string_view("short"));
  box.AddLine(std::string(120, 'x'));
  EXPECT_THROW(box.Run(), ScriptExhausted);
  const Screen& s = tk.Console.Presented();
  EXPECT_EQ(s.Text(1, 1, 9), Glyph(0xC9));
  EXPECT_EQ(s.Text(80, 80, 9), Glyph(0xBB));
  EXPECT_EQ(s.Text(2, 79, 11), std::string(78, 'x'));
  EXPECT_EQ(s.Text(80, 80, 11), Glyph(0xBA));
}

}  // namespace
}  // namespace vornis
