#include "forms/input_form.h"

#include <gtest/gtest.h>

#include <vector>

#include "forms/form_button.h"
#include "forms/form_keys.h"
#include "forms/radio_group.h"
#include "tests/support/scripted_console.h"
#include "ui/keyboard_input.h"
#include "ui/look_settings.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

using test::ScriptExhausted;
using test::ToolkitFixture;

// A dialog built like the conversion dialog: control keys, two groups, two buttons with Alt
// hot keys.
struct TwoGroupForm {
  FormKeys keys;
  RadioGroup from{13, 7, 21, 4, "Convert From:"};
  RadioGroup to{36, 7, 21, 4, "Convert To:"};
  FormButton ok{60, 8, "   ~O~K   ", EndCodeOk};
  FormButton cancel{60, 10, " ~C~ancel ", EndCodeCancel};
  InputForm form;

  enum { Keys, From, To, Ok, Cancel };

  TwoGroupForm() {
    for (RadioGroup* g : {&from, &to}) {
      g->AddLine("Super Magicom", KeyNone, g == &from);
      g->AddLine("Multi Game Doctor", KeyNone, g == &to);
      g->AddLine("Binary Image", KeyNone, false);
    }
    ok.SetHotKey(KeyAlt('O'));
    cancel.SetHotKey(KeyAlt('C'));
    form.AddField(keys);
    form.AddField(from);
    form.AddField(to);
    form.AddField(ok);
    form.AddField(cancel);
  }
};

TEST(InputForm, TabAndShiftTabFollowTheOrderOfAddingAndWrapAround) {
  struct Case {
    std::vector<KeyCode> keys;
    int focus;
  };
  const Case cases[] = {
      {{}, TwoGroupForm::From},  // the first field that takes focus, not the control keys
      {{KeyTab}, TwoGroupForm::To},
      {{KeyTab, KeyTab, KeyTab}, TwoGroupForm::Cancel},
      {{KeyTab, KeyTab, KeyTab, KeyTab}, TwoGroupForm::From},
      {{KeyShiftTab}, TwoGroupForm::Cancel},
      {{KeyShiftTab, KeyShiftTab, KeyShiftTab, KeyShiftTab}, TwoGroupForm::From},
      {{KeyEnter}, TwoGroupForm::To},  // Enter in a group passes on
  };
  for (const Case& c : cases) {
    ToolkitFixture tk;
    TwoGroupForm f;
    for (KeyCode k : c.keys) tk.Console.Push(k);
    tk.Console.Push(KeyEsc);
    EXPECT_EQ(f.form.Run(), EndCodeCancel);
    EXPECT_EQ(f.form.FocusedIndex(), c.focus) << "after " << c.keys.size() << " keys";
  }
}

TEST(InputForm, CursorStandsOnTheFocusedField) {
  ToolkitFixture tk;
  TwoGroupForm f;
  tk.Console.Push({KeyTab, KeyTab});
  EXPECT_THROW(f.form.Run(), ScriptExhausted);
  const Screen& s = tk.Console.Presented();
  EXPECT_EQ(s.CursorY, 8);  // the OK button's row
  EXPECT_GE(s.CursorX, 60);
  EXPECT_LE(s.CursorX, 69);
  EXPECT_EQ(s.At(60, 8).Attr, CurrentLook().ButtonFocused);
  EXPECT_EQ(s.At(60, 10).Attr, CurrentLook().ButtonNormal);
}

TEST(InputForm, NextRunStartsOnTheFieldThatHadTheFocus) {
  ToolkitFixture tk;
  TwoGroupForm f;
  tk.Console.Push({KeyTab, KeyTab, KeyF10});  // to OK, then end without pressing it
  EXPECT_EQ(f.form.Run(), EndCodeOk);
  tk.Console.Push({KeyTab, KeyEnter});  // from OK on to Cancel and press it
  EXPECT_EQ(f.form.Run(), EndCodeCancel);
  tk.Console.Push(KeyEnter);
  EXPECT_EQ(f.form.Run(), EndCodeCancel);
}

TEST(InputForm, EndCodesOfControlKeysButtonsAndHotKeys) {
  struct Case {
    std::vector<KeyCode> keys;
    int end;
  };
  const Case cases[] = {
      {{KeyF10}, EndCodeOk},
      {{KeyEsc}, EndCodeCancel},
      {{KeyTab, KeyTab, KeyEnter}, EndCodeOk},
      {{KeyAlt('O')}, EndCodeOk},
      {{KeyAlt('C')}, EndCodeCancel},
      // Plain letters are not the Alt hot keys: they change nothing.
      {{'O', 'o', 'C', 'c', KeyEsc}, EndCodeCancel},
      {{'O', KeyF10}, EndCodeOk},
  };
  for (const Case& c : cases) {
    ToolkitFixture tk;
    TwoGroupForm f;
    for (KeyCode k : c.keys) tk.Console.Push(k);
    EXPECT_EQ(f.form.Run(), c.end) << "first key " << c.keys.front();
    EXPECT_EQ(tk.Console.Pending(), 0u) << "first key " << c.keys.front();
  }
}

TEST(InputForm, ButtonHotKeyEndsTheFormWithTheFocusWhereItWas) {
  ToolkitFixture tk;
  TwoGroupForm f;
  tk.Console.Push({KeyTab, KeyAlt('O')});
  EXPECT_EQ(f.form.Run(), EndCodeOk);
  EXPECT_EQ(f.form.FocusedIndex(), TwoGroupForm::To);
}

TEST(InputForm, PlainLetterHotKeysInEitherCase) {
  ToolkitFixture tk;
  FormKeys keys;
  RadioGroup g(1, 1, 14, 3, "Order");
  g.AddLine("~A~scending", HotKeyFromLabel, true);
  g.AddLine("~D~escending", HotKeyFromLabel, false);
  FormButton ok(1, 5, "~O~K", EndCodeOk);
  FormButton other(10, 5, "~X~", 7);
  InputForm form;
  form.SetHotKeyStyle(HotKeyStyle::Plain);
  form.AddField(keys);
  form.AddField(ok);
  form.AddField(g);
  form.AddField(other);

  tk.Console.Push({'d', 'o'});
  EXPECT_EQ(form.Run(), EndCodeOk);
  EXPECT_EQ(g.SelectedLine(), 2);
  EXPECT_EQ(form.FocusedIndex(), 2);         // a group's hot key brings the focus to it
  tk.Console.Push({KeyAlt('X'), 'A', 'x'});  // Alt letters are not plain hot keys
  EXPECT_EQ(form.Run(), 7);
  EXPECT_EQ(g.SelectedLine(), 1);
}

int idleCalls = 0;
void CountIdle() {
  ++idleCalls;
}

TEST(InputForm, IdleRoutineRunsWhileTheFormWaits) {
  ToolkitFixture tk;
  TwoGroupForm f;
  idleCalls = 0;
  KeyboardInput::InstallIdleRoutine(&CountIdle);
  tk.Console.Push(KeyEsc);
  f.form.Run();
  EXPECT_GT(idleCalls, 0);
}

}  // namespace
}  // namespace vornis
