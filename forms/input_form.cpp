/*
 * Runs a loop that draws the fields, reads one key, finds the field that answers it and applies
 * the answer, until that answer is EndForm. Route and RouteClick may set the focus themselves,
 * while moves to the next or previous field go through Apply to MoveFocus. They all share focus_,
 * which is an index into fields_, or -1 while no field has the focus.
 */
#include "forms/input_form.h"

#include <vector>

#include "ui/help_window.h"
#include "ui/key_table.h"
#include "ui/keyboard_input.h"
#include "ui/screen_writer.h"

namespace vornis {

void InputForm::AddField(FormField& field) {
  fields_.push_back(&field);
}

// The index counts fields that take no focus too, so a form whose first field handles control keys
// has its first button at 1.
bool InputForm::SetFocus(int index) {
  if (index < 0 || index >= static_cast<int>(fields_.size())) return false;
  if (!fields_[static_cast<std::size_t>(index)]->TakesFocus()) return false;
  focus_ = index;
  return true;
}

void InputForm::DrawAll() const {
  for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->Draw(static_cast<int>(i) == focus_);
}

void InputForm::PlaceCursor() const {
  if (focus_ < 0) return;
  const CursorPlace c = fields_[static_cast<std::size_t>(focus_)]->CursorPosition();
  ScreenWriter::MoveCursor(c.X, c.Y);
}

void InputForm::MoveFocus(int step) {
  const int n = static_cast<int>(fields_.size());
  if (n == 0) return;
  // Without a focus, the start is chosen so that the first step lands on an end: forward gives -1
  // + 1 = 0, and back with n = 3 gives 0 - 1, which wraps to 2.
  int i = focus_ < 0 ? (step > 0 ? -1 : 0) : focus_;
  for (int tries = 0; tries < n; ++tries) {
    // The remainder of a negative number is negative in C++, so n is added before the second %: -1
    // % 3 is -1, then 2.
    i = ((i + step) % n + n) % n;
    if (fields_[static_cast<std::size_t>(i)]->TakesFocus()) {
      focus_ = i;
      return;
    }
  }
}

bool InputForm::Apply(FieldResult r, int& end) {
  switch (r.Action) {
    case FieldAction::NextField:
      MoveFocus(1);
      break;
    case FieldAction::PreviousField:
      MoveFocus(-1);
      break;
    case FieldAction::EndForm:
      end = r.EndCode;
      return true;
    case FieldAction::Consumed:
    case FieldAction::NotMine:
      break;
  }
  return false;
}

FieldResult InputForm::RouteClick() {
  const MouseEvent& e = KeyboardInput::LastMouse();
  const Rect area = ScreenWriter::WritingArea();
  if (e.Action != MouseAction::Press || e.Button != 1 || !area.Contains(e.X, e.Y))
    return FieldResult::NotMine();
  // In the writing area's positions: a window's interior, or the part of the screen that
  // screen positions count in.
  const int x = e.X - area.X1 + 1;
  const int y = e.Y - area.Y1 + 1;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const FieldResult r = fields_[i]->HandleClick(x, y);
    if (r.Action == FieldAction::NotMine) continue;
    // A click moves the focus even when it ends the form, unlike a hot key in Route, so the next
    // Run starts on the field clicked.
    if (fields_[i]->TakesFocus()) focus_ = static_cast<int>(i);
    return r;
  }
  return FieldResult::NotMine();
}

FieldResult InputForm::Route(KeyCode key) {
  for (FormField* f : fields_) {
    if (f->TakesFocus()) continue;
    const FieldResult r = f->HandleKey(key);
    if (r.Action != FieldAction::NotMine) return r;
  }
  if (focus_ >= 0) {
    const FieldResult r = fields_[static_cast<std::size_t>(focus_)]->HandleKey(key);
    if (r.Action != FieldAction::NotMine) return r;
  }
  // Hot keys come last, so a focused field that uses a letter itself keeps it from being taken as
  // another field's hot key.
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const FieldResult r = fields_[i]->HandleHotKey(key, style_);
    if (r.Action == FieldAction::NotMine) continue;
    if (r.Action == FieldAction::Consumed && fields_[i]->TakesFocus()) focus_ = static_cast<int>(i);
    return r;
  }
  return FieldResult::NotMine();
}

namespace {

void ShowFormHelp(HotKeyStyle style) {
  std::vector<HelpLine> lines = HelpLinesFor(KeyPlace::Dialog);
  // A form whose hot keys are plain letters (the sort dialog, the boxes) says so.
  if (style == HotKeyStyle::Plain)
    for (HelpLine& line : lines)
      if (line.Keys == "Alt+letter") line.Keys = "Letter";
  ShowHelp("Keys: Dialog", lines);
}

}  // namespace

int InputForm::Run() {
  // A focus kept from the last run stays; otherwise the first field that takes it.
  if (focus_ < 0 || !fields_[static_cast<std::size_t>(focus_)]->TakesFocus()) {
    // Clearing the old index makes the search begin at field 0 rather than after the old one. If
    // no field takes the focus, it stays -1 and keys still reach the other steps of Route.
    focus_ = -1;
    MoveFocus(1);
  }
  for (;;) {
    DrawAll();
    PlaceCursor();
    int end = 0;
    const KeyCode key = KeyboardInput::ReadKey();
    const FieldResult r = key == KeyMouse ? RouteClick() : Route(key);
    if (r.Action == FieldAction::NotMine && key == KeyF1) ShowFormHelp(style_);
    if (Apply(r, end)) {
      // The last key may have changed a field (a hot key selecting a line): show it.
      DrawAll();
      PlaceCursor();
      return end;
    }
  }
}

}  // namespace vornis
