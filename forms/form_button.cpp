#include "forms/form_button.h"

#include "ui/cp437.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

constexpr std::uint8_t LowerHalfBlock = 0xDC;
constexpr std::uint8_t UpperHalfBlock = 0xDF;

// Writes one shadow cell at (x, y) of the writing area, keeping the background already there.
void ShadowCell(int x, int y, std::uint8_t glyph, std::uint8_t shadowFg) {
  const Rect a = ScreenWriter::WritingArea();
  const int ax = a.X1 + x - 1;
  const int ay = a.Y1 + y - 1;
  if (ax < a.X1 || ax > a.X2 || ay < a.Y1 || ay > a.Y2) return;
  Cell& cell = Toolkit::TheScreen().At(ax, ay);
  const auto attr = static_cast<std::uint8_t>((cell.Attr & 0xF0) | (shadowFg & 0x0F));
  ScreenWriter::WriteCharsAt(x, y, std::u32string(1, Cp437Glyph(glyph)));
  cell.Attr = attr;
}

}  // namespace

ButtonColours DefaultButtonColours() {
  const LookSettings& l = CurrentLook();
  return {l.ButtonNormal, l.ButtonFocused, l.ButtonHotKey, l.ButtonFocusedHotKey, l.ButtonShadow};
}

FormButton::FormButton(int x, int y, std::string_view cp437Label, int endCode)
    : x_(x),
      y_(y),
      label_(ParseHotKeyLabel(cp437Label)),
      endCode_(endCode),
      colours_(DefaultButtonColours()) {}

void FormButton::DrawShadow() const {
  const int w = Width();
  ShadowCell(x_ + w, y_, LowerHalfBlock, colours_.Shadow);
  for (int x = x_ + 1; x <= x_ + w; ++x) ShadowCell(x, y_ + 1, UpperHalfBlock, colours_.Shadow);
}

void FormButton::Draw(bool focused) {
  WriteHotKeyLabel(x_, y_, label_, focused ? colours_.Focused : colours_.Normal,
                   focused ? colours_.FocusedHotKey : colours_.HotKey);
  if (shadow_) DrawShadow();
}

FieldResult FormButton::HandleKey(KeyCode key) {
  if (key == KeyEnter) return FieldResult::End(endCode_);
  return FieldResult::NotMine();
}

FieldResult FormButton::HandleHotKey(KeyCode key, HotKeyStyle style) {
  if (HotKeyMatches(EffectiveHotKey(hotKey_, label_, style), key))
    return FieldResult::End(endCode_);
  return FieldResult::NotMine();
}

FieldResult FormButton::HandleClick(int x, int y) {
  if (y != y_ || x < x_ || x >= x_ + Width()) return FieldResult::NotMine();
  return FieldResult::End(endCode_);
}

CursorPlace FormButton::CursorPosition() const {
  return {x_ + (label_.HotIndex >= 0 ? label_.HotIndex : 0), y_};
}

}  // namespace vornis
