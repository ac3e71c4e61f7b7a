#pragma once
// A titled group of radio lines. The title stands on row y, the lines on the rows below it,
// each with "(" + 0xF9 + ")" when selected and "( )" otherwise. Up and Down move the highlight
// (wrapping around), Space selects the highlighted line, Enter passes to the next field, and a
// line's hot key selects that line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form_field.h"
#include "forms/hot_key.h"

namespace vornis {

struct RadioColours {
  std::uint8_t Title, Normal, Focused, HotKey, FocusedHotKey;
};
// The current LookSettings' field colours.
RadioColours DefaultRadioColours();

class RadioGroup : public FormField {
 public:
  // width counts the marks too; height counts the title row. Lines beyond the height scroll.
  RadioGroup(int x, int y, int width, int height, std::string_view cp437Title);

  // hotKeyCode: KeyNone for none, HotKeyFromLabel for the label's letter, or a key code.
  void AddLine(std::string_view cp437Label, KeyCode hotKeyCode, bool selected);
  // A line of glyphs as they stand (a file name, say), with no hot key: tildes in it are shown.
  void AddGlyphLine(std::u32string glyphs, bool selected);
  void SetColours(const RadioColours& colours) { colours_ = colours; }

  // 1-based: the first selected line, or the last line when none is selected (0 when empty).
  int SelectedLine() const;
  // Selects line n (1-based) alone and moves the highlight there; out of range does nothing.
  void Select(int n);
  // The highlighted line, 1-based (0 when empty).
  int HighlightedLine() const { return lines_.empty() ? 0 : highlight_ + 1; }
  int LineCount() const { return static_cast<int>(lines_.size()); }

  void Draw(bool focused) override;
  FieldResult HandleKey(KeyCode key) override;
  FieldResult HandleHotKey(KeyCode key, HotKeyStyle style) override;
  // A click on a line selects it.
  FieldResult HandleClick(int x, int y) override;
  bool TakesFocus() const override { return !lines_.empty(); }
  CursorPlace CursorPosition() const override;

 private:
  struct Line {
    HotKeyLabel Label;
    KeyCode HotKey;
    bool Selected;
  };
  int VisibleRows() const { return height_ > 1 ? height_ - 1 : 0; }
  void KeepHighlightVisible();

  int x_, y_, width_, height_;
  std::u32string title_;
  std::vector<Line> lines_;
  int highlight_ = 0;  // 0-based
  int top_ = 0;        // first line shown, 0-based
  bool highlightSet_ = false;
  RadioColours colours_;
};

}  // namespace vornis
