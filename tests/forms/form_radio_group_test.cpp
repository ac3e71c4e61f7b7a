#include "forms/radio_group.h"

#include <gtest/gtest.h>

#include "forms/form_keys.h"
#include "forms/input_form.h"
#include "tests/support/scripted_console.h"
#include "ui/cp437.h"
#include "ui/look_settings.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

using test::ScriptExhausted;
using test::ToolkitFixture;

std::string Mark() {
  std::string s;
  AppendUtf8(s, Cp437Glyph(0xF9));
  return "(" + s + ")";
}

TEST(RadioGroup, DrawsTitleMarksAndLabelsWithoutTildes) {
  ToolkitFixture tk;
  RadioGroup g(13, 7, 21, 4, "Convert From:");
  g.AddLine("~S~uper Magicom", KeyNone, false);
  g.AddLine("Multi Game Doctor", KeyNone, true);
  g.AddLine("Binary Image", KeyNone, false);
  g.Draw(true);
  const Screen& s = Toolkit::TheScreen();
  EXPECT_EQ(s.Text(13, 33, 7), "Convert From:        ");
  EXPECT_EQ(s.Text(13, 33, 8), "( ) Super Magicom    ");
  EXPECT_EQ(s.Text(13, 33, 9), Mark() + " Multi Game Doctor");
  EXPECT_EQ(s.Text(13, 33, 10), "( ) Binary Image     ");
  EXPECT_EQ(s.At(34, 8).Ch, U' ');  // nothing beyond the width
  const LookSettings& l = CurrentLook();
  EXPECT_EQ(s.At(17, 9).Attr, l.FieldFocused);  // the highlight opens on the selected line
  EXPECT_EQ(s.At(17, 8).Attr, l.FieldHotKey);   // the S of Super
  EXPECT_EQ(s.At(18, 8).Attr, l.FieldNormal);
}

TEST(RadioGroup, UpDownWrapSpaceSelectsEnterPassesOn) {
  ToolkitFixture tk;
  FormKeys keys;
  RadioGroup g(1, 1, 20, 4, "T");
  g.AddLine("one", KeyNone, true);
  g.AddLine("two", KeyNone, false);
  g.AddLine("three", KeyNone, false);
  InputForm form;
  form.AddField(keys);
  form.AddField(g);

  tk.Console.Push({KeyUp, KeyEsc});  // from line 1 up to line 3; moving alone selects nothing
  form.Run();
  EXPECT_EQ(g.HighlightedLine(), 3);
  EXPECT_EQ(g.SelectedLine(), 1);
  tk.Console.Push({KeySpace, KeyDown, KeyEsc});
  form.Run();
  EXPECT_EQ(g.SelectedLine(), 3);
  EXPECT_EQ(g.HighlightedLine(), 1);
  EXPECT_EQ(tk.Console.Presented().Text(1, 3, 4), Mark());
  EXPECT_EQ(tk.Console.Presented().Text(1, 3, 2), "( )");
  // Enter with a single focusable field wraps back to it, leaving the selection alone.
  tk.Console.Push({KeyEnter, KeyEsc});
  form.Run();
  EXPECT_EQ(g.SelectedLine(), 3);
}

TEST(RadioGroup, ReportsFirstSelectedLineOrTheLastWhenNoneIs) {
  ToolkitFixture tk;  // a group takes its colours from the look in force
  RadioGroup none(1, 1, 20, 4, "");
  none.AddLine("a", KeyNone, false);
  none.AddLine("b", KeyNone, false);
  none.AddLine("c", KeyNone, false);
  EXPECT_EQ(none.SelectedLine(), 3);
  EXPECT_EQ(none.HighlightedLine(), 1);

  RadioGroup two(1, 1, 20, 4, "");
  two.AddLine("a", KeyNone, false);
  two.AddLine("b", KeyNone, true);
  two.AddLine("c", KeyNone, true);
  EXPECT_EQ(two.SelectedLine(), 2);
  two.Select(3);
  EXPECT_EQ(two.SelectedLine(), 3);  // selecting one clears the others
}

TEST(RadioGroup, ExplicitHotKeyCodeSelectsItsLine) {
  ToolkitFixture tk;
  FormKeys keys;
  RadioGroup g(1, 1, 20, 3, "");
  g.AddLine("~F~irst", KeyAlt('F'), true);
  g.AddLine("Se~c~ond", KeyAlt('K'), false);  // the code, not the marked letter, counts
  InputForm form;
  form.SetHotKeyStyle(HotKeyStyle::Plain);
  form.AddField(keys);
  form.AddField(g);
  tk.Console.Push({'c', KeyAlt('C'), KeyEsc});
  form.Run();
  EXPECT_EQ(g.SelectedLine(), 1);
  tk.Console.Push({KeyAlt('K'), KeyEsc});
  form.Run();
  EXPECT_EQ(g.SelectedLine(), 2);
}

TEST(RadioGroup, LinesBeyondItsHeightScrollIntoView) {
  ToolkitFixture tk;
  FormKeys keys;
  RadioGroup g(1, 1, 12, 3, "T");  // room for two lines
  for (const char* l : {"one", "two", "three", "four"}) g.AddLine(l, KeyNone, false);
  InputForm form;
  form.AddField(keys);
  form.AddField(g);
  tk.Console.Push(KeyUp);  // wraps to "four"
  EXPECT_THROW(form.Run(), ScriptExhausted);
  const Screen& s = tk.Console.Presented();
  EXPECT_EQ(s.Text(1, 12, 2), "( ) three   ");
  EXPECT_EQ(s.Text(1, 12, 3), "( ) four    ");
  EXPECT_EQ(s.CursorY, 3);
}

}  // namespace
}  // namespace vornis
