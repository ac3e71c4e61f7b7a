#include "forms/message_box.h"

#include <algorithm>

#include "forms/form_button.h"
#include "forms/input_form.h"
#include "forms/text_box_frame.h"
#include "ui/cp437.h"
#include "ui/toolkit.h"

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
  const TextBoxFrame box(style_, title_, lines_, buttonWidth + 1);
  const int inner = box.Inner(), lineRows = box.LineRows();

  FormButton button(std::max(1, (inner - buttonWidth - 1) / 2 + 1), lineRows + 1, button_,
                    BoxEndCode);
  button.SetShadow(true);
  EscCloses esc;
  InputForm form;
  form.SetHotKeyStyle(HotKeyStyle::Plain);
  form.AddField(esc);
  form.AddField(button);
  form.Run();
}

}  // namespace vornis
