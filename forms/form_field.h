#pragma once
// The interface between an InputForm and the fields it runs. A field draws itself in the
// current writing area (screen positions when no window is shown, the window's interior
// otherwise) and answers the keys the form hands it.

#include "common/key_code.h"
#include "forms/hot_key.h"

namespace vornis {

enum class FieldAction {
  Consumed,       // the key did its work here
  NextField,      // move the focus on
  PreviousField,  // move the focus back
  EndForm,        // the form ends with FieldResult::EndCode
  NotMine,        // the key means nothing to this field
};

struct FieldResult {
  FieldAction Action = FieldAction::NotMine;
  int EndCode = 0;

  static FieldResult Consumed() { return {FieldAction::Consumed, 0}; }
  static FieldResult Next() { return {FieldAction::NextField, 0}; }
  static FieldResult Previous() { return {FieldAction::PreviousField, 0}; }
  static FieldResult End(int code) { return {FieldAction::EndForm, code}; }
  static FieldResult NotMine() { return {FieldAction::NotMine, 0}; }
};

struct CursorPlace {
  int X = 1, Y = 1;  // in the writing area's positions
};

class FormField {
 public:
  virtual ~FormField() = default;

  virtual void Draw(bool focused) = 0;
  // A key while the field has the focus; fields that take no focus see every key first.
  virtual FieldResult HandleKey(KeyCode key) = 0;
  // A key that neither the control keys nor the focused field took. Consumed means the hot key
  // was the field's own and the form gives it the focus (if it takes focus); EndForm ends the
  // form with the focus left where it was.
  virtual FieldResult HandleHotKey(KeyCode /*key*/, HotKeyStyle /*style*/) {
    return FieldResult::NotMine();
  }
  // A left click at (x, y) of the writing area. Consumed means the click chose something of
  // the field's (which then gets the focus, if it takes focus); EndForm presses it.
  virtual FieldResult HandleClick(int /*x*/, int /*y*/) { return FieldResult::NotMine(); }
  virtual bool TakesFocus() const = 0;
  // Where the cursor stands while the field has the focus.
  virtual CursorPlace CursorPosition() const { return {}; }
};

}  // namespace vornis
