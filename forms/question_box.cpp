#include "forms/question_box.h"

#include <algorithm>
#include <deque>

#include "forms/form_button.h"
#include "forms/input_form.h"
#include "forms/text_box_frame.h"
#include "ui/cp437.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

constexpr int NoAnswer = -1;
// Buttons end the form with their index plus this, so that no index is mistaken for Esc.
constexpr int FirstButtonCode = 1;
constexpr int ButtonGap = 3;

// Esc ends the box without an answer; the arrows and Tab move between the buttons. F10, which
// presses OK in a dialog, does nothing here: no answer is given by a key that names none.
class QuestionKeys : public FormField {
 public:
  void Draw(bool) override {}
  FieldResult HandleKey(KeyCode key) override {
    if (key == KeyEsc) return FieldResult::End(FirstButtonCode + NoAnswer);
    if (key == KeyTab || key == KeyRight) return FieldResult::Next();
    if (key == KeyShiftTab || key == KeyLeft) return FieldResult::Previous();
    return FieldResult::NotMine();
  }
  bool TakesFocus() const override { return false; }
};

}  // namespace

QuestionBox::QuestionBox(FrameStyle frameStyle, std::u32string title)
    : style_(frameStyle), title_(std::move(title)) {}
void QuestionBox::AddLine(std::u32string text) {
  lines_.push_back(std::move(text));
}
void QuestionBox::AddLine(std::string_view cp437Text) {
  lines_.push_back(Cp437(cp437Text));
}
void QuestionBox::AddButton(std::string_view cp437Label) {
  buttons_.emplace_back(cp437Label);
}

int QuestionBox::Run() {
  // The buttons in a row, each with its shadow, ButtonGap apart.
  int row = 0;
  std::vector<int> widths;
  for (const std::string& b : buttons_) {
    widths.push_back(static_cast<int>(ParseHotKeyLabel(b).Text.size()));
    row += widths.back() + 1;
  }
  if (!buttons_.empty()) row += ButtonGap * (static_cast<int>(buttons_.size()) - 1);
  const TextBoxFrame box(style_, title_, lines_, row + 2);
  const int inner = box.Inner(), lineRows = box.LineRows();

  QuestionKeys keys;
  InputForm form;
  form.SetHotKeyStyle(HotKeyStyle::Plain);
  form.AddField(keys);
  std::deque<FormButton> buttons;  // fields must stay where they are while the form runs
  int x = std::max(1, (inner - row) / 2 + 1);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    FormButton& b =
        buttons.emplace_back(x, lineRows + 1, buttons_[i], FirstButtonCode + static_cast<int>(i));
    b.SetShadow(true);
    form.AddField(b);
    x += widths[i] + 1 + ButtonGap;
  }
  if (!buttons_.empty())
    form.SetFocus(1 + std::clamp(focus_, 0, static_cast<int>(buttons_.size()) - 1));
  const int answer = buttons_.empty() ? NoAnswer : form.Run() - FirstButtonCode;
  return answer;
}

}  // namespace vornis
