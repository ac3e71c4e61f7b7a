#pragma once
// A push button. Its label is shown without the tildes, the hot letter highlighted. Enter on
// the focused button, or its hot key from any field, ends the form with the button's end code.

#include <cstdint>
#include <string_view>

#include "forms/form_field.h"
#include "forms/hot_key.h"

namespace vornis {

struct ButtonColours {
  // Shadow gives only the shadow's foreground: its background is the one it falls on.
  std::uint8_t Normal, Focused, HotKey, FocusedHotKey, Shadow;
};
// The current LookSettings' button colours.
ButtonColours DefaultButtonColours();

class FormButton : public FormField {
 public:
  FormButton(int x, int y, std::string_view cp437Label, int endCode);

  // KeyNone for none; HotKeyFromLabel (the default) for the label's letter in the form's style.
  void SetHotKey(KeyCode code) { hotKey_ = code; }
  void SetColours(const ButtonColours& colours) { colours_ = colours; }
  // A shadow one column to the right and one row below the label; off unless set, since it
  // needs that room free.
  void SetShadow(bool on) { shadow_ = on; }

  int EndCode() const { return endCode_; }
  int Width() const { return static_cast<int>(label_.Text.size()); }

  void Draw(bool focused) override;
  FieldResult HandleKey(KeyCode key) override;
  FieldResult HandleHotKey(KeyCode key, HotKeyStyle style) override;
  // A click on the label presses the button.
  FieldResult HandleClick(int x, int y) override;
  bool TakesFocus() const override { return true; }
  CursorPlace CursorPosition() const override;

 private:
  void DrawShadow() const;

  int x_, y_;
  HotKeyLabel label_;
  int endCode_;
  KeyCode hotKey_ = HotKeyFromLabel;
  bool shadow_ = false;
  ButtonColours colours_;
};

}  // namespace vornis
