#include "ui/message_box.h"

#include "ui/cp437.h"

namespace vornis {

// Placeholder until the forms land.
MessageBox::MessageBox(int frameStyle, std::u32string title)
    : style_(frameStyle), title_(std::move(title)) {}
MessageBox::MessageBox(int frameStyle, std::string_view cp437Title)
    : MessageBox(frameStyle, Cp437(cp437Title)) {}
void MessageBox::AddLine(std::u32string text) { lines_.push_back(std::move(text)); }
void MessageBox::AddLine(std::string_view cp437Text) { lines_.push_back(Cp437(cp437Text)); }
void MessageBox::SetButton(std::string_view cp437Label) { button_ = cp437Label; }
void MessageBox::Run() {}

}  // namespace vornis
