#include "forms/message_box.h"

#include <algorithm>

#include "forms/form_button.h"
#include "forms/input_form.h"
#include "ui/cp437.h"
#include "ui/look_settings.h"
#include "ui/saved_cursor.h"
#include "ui/toolkit.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

constexpr int BoxEndCode = 1;

// Esc closes the box; nothing else but the button does.
class EscCloses : public FormField {
 public:
  void Draw(bool) override {}
  FieldResult HandleKey(KeyCode key) override {
    return key == KeyEsc ? FieldResult::End(BoxEndCode) : FieldResult::NotMine();
  }
  bool TakesFocus() const override { return false; }
};

}  // namespace

MessageBox::MessageBox(FrameStyle frameStyle, std::u32string title)
    : style_(frameStyle), title_(std::move(title)) {}
MessageBox::MessageBox(FrameStyle frameStyle, std::string_view cp437Title)
    : MessageBox(frameStyle, Cp437(cp437Title)) {}
void MessageBox::AddLine(std::u32string text) {
  lines_.push_back(std::move(text));
}
void MessageBox::AddLine(std::string_view cp437Text) {
  lines_.push_back(Cp437(cp437Text));
}
void MessageBox::SetButton(std::string_view cp437Label) {
  button_ = cp437Label;
}

void MessageBox::Run() {
  const int buttonWidth = static_cast<int>(ParseHotKeyLabel(button_).Text.size());
  // The interior holds the longest line and the button with its shadow; the frame keeps the
  // title whole where it can.
  int inner = buttonWidth + 1;
  for (const auto& line : lines_) inner = std::max(inner, static_cast<int>(line.size()));
  int width = std::max(inner + 2, static_cast<int>(title_.size()) + 4);
  const Rect area = ScreenWriter::ScreenArea();
  width = std::min(width, area.Width());
  inner = width - 2;
  const int lineRows = std::min(static_cast<int>(lines_.size()), area.Height() - 4);
  const int height = lineRows + 4;  // frame, lines, button, its shadow
  const int x1 = std::max(1, (area.Width() - width) / 2);
  const int y1 = std::max(1, (area.Height() - height) / 2);

  const SavedCursor cursor;
  const LookSettings& look = CurrentLook();
  ToolkitWindow window;
  window.SetFrame(x1, y1, x1 + width - 1, y1 + height - 1, style_);
  window.SetTitle(title_);
  window.SetColours(look.BoxFrame, look.BoxBody, look.BoxTitle, look.BoxFrame);
  window.Draw();
  // The box writes in its own interior even when the caller had screen positions switched on.
  const Rect in = window.Interior();
  const bool screenPositions = ScreenWriter::WritingArea() != in;
  if (screenPositions) ScreenWriter::UseScreenCoordinates(false);
  for (int i = 0; i < lineRows; ++i)
    ScreenWriter::WriteTextAt(1, i + 1, look.BoxBody, lines_[static_cast<std::size_t>(i)]);

  FormButton button(std::max(1, (inner - buttonWidth - 1) / 2 + 1), lineRows + 1, button_,
                    BoxEndCode);
  button.SetShadow(true);
  EscCloses esc;
  InputForm form;
  form.SetHotKeyStyle(HotKeyStyle::Plain);
  form.AddField(esc);
  form.AddField(button);
  form.Run();

  if (screenPositions) ScreenWriter::UseScreenCoordinates(true);
  window.Remove();
}

}  // namespace vornis
