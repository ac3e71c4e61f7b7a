/*
 * Keeps a list of labelled lines, draws those that fit and turns keys and clicks into a selection.
 * Highlight and selection are separate: the arrows move only highlight_, while Space, hot keys and
 * clicks go through Select, which sets both. KeepHighlightVisible follows each change of
 * highlight_ and adjusts top_, the scroll offset by which drawing, clicks and the cursor match
 * rows to lines.
 */
#include "forms/radio_group.h"

#include <algorithm>

#include "ui/cp437.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"

namespace vornis {
namespace {

constexpr int MarkWidth = 4;  // "(x) "
constexpr std::uint8_t SelectedMark = 0xF9;

}  // namespace

RadioColours DefaultRadioColours() {
  const LookSettings& l = CurrentLook();
  return {l.FieldTitle, l.FieldNormal, l.FieldFocused, l.FieldHotKey, l.FieldFocusedHotKey};
}

RadioGroup::RadioGroup(int x, int y, int width, int height, std::string_view cp437Title)
    : x_(x),
      y_(y),
      width_(width),
      height_(height),
      title_(Cp437(cp437Title)),
      colours_(DefaultRadioColours()) {}

void RadioGroup::AddLine(std::string_view cp437Label, KeyCode hotKeyCode, bool selected) {
  // The flag is stored as given and other lines are not cleared, so several can be selected until
  // Select is called; SelectedLine then reports the first.
  lines_.push_back({ParseHotKeyLabel(cp437Label), hotKeyCode, selected});
  // The highlight opens on the first selected line.
  if (selected && !highlightSet_) {
    highlight_ = static_cast<int>(lines_.size()) - 1;
    highlightSet_ = true;
    KeepHighlightVisible();
  }
}

void RadioGroup::AddGlyphLine(std::u32string glyphs, bool selected) {
  HotKeyLabel label;
  // The text bypasses ParseHotKeyLabel, so HotIndex stays -1 and no glyph is highlighted as a hot
  // letter.
  label.Text = std::move(glyphs);
  lines_.push_back({std::move(label), KeyNone, selected});
  if (selected && !highlightSet_) {
    highlight_ = static_cast<int>(lines_.size()) - 1;
    highlightSet_ = true;
    KeepHighlightVisible();
  }
}

int RadioGroup::SelectedLine() const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].Selected) return static_cast<int>(i) + 1;
  return static_cast<int>(lines_.size());
}

void RadioGroup::Select(int n) {
  if (n < 1 || n > LineCount()) return;
  for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].Selected = static_cast<int>(i) == n - 1;
  highlight_ = n - 1;
  highlightSet_ = true;
  KeepHighlightVisible();
}

void RadioGroup::KeepHighlightVisible() {
  const int rows = VisibleRows();
  // With no rows, the last test below would push top_ one past the highlight.
  if (rows <= 0) return;
  if (highlight_ < top_) top_ = highlight_;
  if (highlight_ >= top_ + rows) top_ = highlight_ - rows + 1;
}

void RadioGroup::Draw(bool focused) {
  if (!title_.empty()) {
    std::u32string_view shown(title_);
    if (width_ > 0) shown = shown.substr(0, static_cast<std::size_t>(width_));
    ScreenWriter::WriteTextAt(x_, y_, colours_.Title, shown);
  }
  const int rows = VisibleRows();
  for (int r = 0; r < rows; ++r) {
    const int i = top_ + r;
    const int y = y_ + 1 + r;
    // Rows past the last line are blanked across the full width, so nothing drawn there before
    // shows through.
    if (i >= LineCount()) {
      ScreenWriter::WriteTextAt(
          x_, y, colours_.Normal,
          std::u32string(static_cast<std::size_t>(std::max(0, width_)), U' '));
      continue;
    }
    const Line& line = lines_[static_cast<std::size_t>(i)];
    std::u32string mark = U"( ) ";
    if (line.Selected) mark[1] = Cp437Glyph(SelectedMark);
    const bool bar = focused && i == highlight_;
    const std::uint8_t attr = bar ? colours_.Focused : colours_.Normal;
    const std::uint8_t hot = bar ? colours_.FocusedHotKey : colours_.HotKey;
    ScreenWriter::WriteTextAt(x_, y, colours_.Normal, mark);
    // The label is cut at the group's width so it never runs into its neighbours.
    HotKeyLabel label = line.Label;
    // A width_ of 20 leaves 16 cells for the label. The same number is passed on as the padding
    // width, so the focus bar fills the row even under a short label.
    const int room = std::max(0, width_ - MarkWidth);
    if (static_cast<int>(label.Text.size()) > room) {
      label.Text.resize(static_cast<std::size_t>(room));
      if (label.HotIndex >= room) label.HotIndex = -1;
    }
    WriteHotKeyLabel(x_ + MarkWidth, y, label, attr, hot, room);
  }
}

FieldResult RadioGroup::HandleKey(KeyCode key) {
  // An empty group must leave here, since the arrow keys below take a remainder by n.
  if (lines_.empty()) return FieldResult::NotMine();
  const int n = LineCount();
  switch (key) {
    case KeyUp:
      highlight_ = (highlight_ + n - 1) % n;
      KeepHighlightVisible();
      return FieldResult::Consumed();
    case KeyDown:
      highlight_ = (highlight_ + 1) % n;
      KeepHighlightVisible();
      return FieldResult::Consumed();
    case KeySpace:
      Select(highlight_ + 1);
      return FieldResult::Consumed();
    case KeyEnter:
      return FieldResult::Next();
    default:
      return FieldResult::NotMine();
  }
}

FieldResult RadioGroup::HandleHotKey(KeyCode key, HotKeyStyle style) {
  // When two lines share a hot key, the first one is selected and the later one is not reached.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const KeyCode code = EffectiveHotKey(lines_[i].HotKey, lines_[i].Label, style);
    if (HotKeyMatches(code, key)) {
      Select(static_cast<int>(i) + 1);
      return FieldResult::Consumed();
    }
  }
  return FieldResult::NotMine();
}

FieldResult RadioGroup::HandleClick(int x, int y) {
  // A click on the title gives row -1 and is refused. With y_ = 3, a click at y = 5 gives row 1,
  // which is line top_ + 1.
  const int row = y - y_ - 1;
  if (x < x_ || x >= x_ + width_ || row < 0 || row >= VisibleRows()) return FieldResult::NotMine();
  const int line = top_ + row;
  if (line >= LineCount()) return FieldResult::NotMine();
  Select(line + 1);
  return FieldResult::Consumed();
}

CursorPlace RadioGroup::CursorPosition() const {
  // The upper bound is kept at 0 or more because std::clamp needs its low bound not to exceed the
  // high one, and VisibleRows can be 0.
  const int row = std::clamp(highlight_ - top_, 0, std::max(0, VisibleRows() - 1));
  return {x_ + 1, y_ + 1 + row};
}

}  // namespace vornis
