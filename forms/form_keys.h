#pragma once
// The form's control keys: a field that takes no focus and sees every key before the focused
// field. F10 ends the form with EndCodeOk, Esc with EndCodeCancel, Tab and Shift+Tab move the
// focus on and back (the form wraps around).

#include "forms/form_field.h"

namespace vornis {

constexpr int EndCodeOk = 3;
constexpr int EndCodeCancel = 4;

class FormKeys : public FormField {
 public:
  void Draw(bool /*focused*/) override {}
  FieldResult HandleKey(KeyCode key) override;
  bool TakesFocus() const override { return false; }
};

}  // namespace vornis
