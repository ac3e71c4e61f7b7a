#pragma once
// A form: fields run together, the focus moving between them. The order of AddField is the Tab
// order. Run draws every field, reads keys until a field ends the form and returns that end
// code; the fields stay drawn afterwards, and the next Run starts on the field that had the
// focus when this one ended.
//
// Each key goes first to the fields that take no focus (the control keys), then to the focused
// field, then to the hot keys of all fields in order.

#include <vector>

#include "forms/form_field.h"

namespace vornis {

class InputForm {
 public:
  // The fields are the caller's and must outlive the form's runs.
  void AddField(FormField& field);
  // How fields that take their hot key from the label turn the letter into a key; Alt letters
  // unless set.
  void SetHotKeyStyle(HotKeyStyle style) { style_ = style; }
  HotKeyStyle Style() const { return style_; }

  int Run();

  // The index (in AddField order) of the field with the focus, -1 when none takes focus.
  int FocusedIndex() const { return focus_; }
  // Gives the focus to a field that takes focus; others are refused (false).
  bool SetFocus(int index);

 private:
  void DrawAll() const;
  void PlaceCursor() const;
  void MoveFocus(int step);
  // Hands a key to the fields in their turn; the answer of the first that takes it.
  FieldResult Route(KeyCode key);
  // A mouse report: a left click inside the writing area goes to the field under it; any
  // other report, and a click anywhere else, does nothing.
  FieldResult RouteClick();
  // Applies a field's answer; true when the form ends (with code in end).
  bool Apply(FieldResult r, int& end);

  std::vector<FormField*> fields_;
  HotKeyStyle style_ = HotKeyStyle::Alt;
  int focus_ = -1;
};

}  // namespace vornis
