#include "ui/toolkit_window.h"

#include <algorithm>

#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/look_settings.h"

namespace vornis {

ToolkitWindow::ToolkitWindow() {
  const LookSettings& look = CurrentLook();
  frameAttr_ = look.WindowFrame;
  interiorAttr_ = look.WindowInterior;
  titleAttr_ = look.WindowTitle;
  iconAttr_ = look.WindowCloseIcon;
}

ToolkitWindow::~ToolkitWindow() {
  if (shown_) Remove();
}

void ToolkitWindow::SetFrame(int x1, int y1, int x2, int y2, FrameStyle style) {
  // Screen positions, counted in the part of the screen they count in (DesignAreaInForce).
  const Rect area = ScreenWriter::ScreenArea();
  const Rect whole = ScreenWriter::WholeScreen();
  outer_ = {std::max(1, area.X1 + x1 - 1), std::max(1, area.Y1 + y1 - 1),
            std::min(whole.X2, area.X1 + x2 - 1), std::min(whole.Y2, area.Y1 + y2 - 1)};
  style_ = style;
}

void ToolkitWindow::SetTitle(std::u32string title) {
  title_ = std::move(title);
}
void ToolkitWindow::SetTitle(std::string_view cp437Title) {
  title_ = Cp437(cp437Title);
}

void ToolkitWindow::SetColours(std::uint8_t frame, std::uint8_t interior, std::uint8_t title,
                               std::uint8_t closeIcon) {
  frameAttr_ = frame;
  interiorAttr_ = interior;
  titleAttr_ = title;
  iconAttr_ = closeIcon;
}

int ToolkitWindow::TitleRoom() const {
  if (closeIcon_ && outer_.Width() >= 6) return std::max(0, outer_.Width() - 6);
  return std::max(0, outer_.Width() - 4);
}

bool ToolkitWindow::OnCloseIcon(int x, int y) const {
  return closeIcon_ && outer_.Width() >= 6 && y == outer_.Y1 && x >= outer_.X1 + 2 &&
         x <= outer_.X1 + 4;
}

void ToolkitWindow::DrawFrameOnly() {
  ScreenWriter::DrawFrameAbsolute(outer_, style_, frameAttr_);
  const bool icon = closeIcon_ && outer_.Width() >= 6;
  if (!title_.empty()) {
    ScreenWriter::PlacedTitle t = ScreenWriter::PlaceTitle(outer_, title_);
    // A title that would reach the close icon goes into the edge between the icon and the
    // corner instead, centred there and cut to it.
    const int afterIcon = outer_.X1 + 5;
    if (icon && t.X < afterIcon) {
      const auto room = static_cast<std::size_t>(TitleRoom());
      const std::u32string_view text = std::u32string_view(title_).substr(0, room);
      t = {afterIcon + (static_cast<int>(room) - static_cast<int>(text.size())) / 2, text};
    }
    ScreenWriter::PutAbsolute(t.X, outer_.Y1, titleAttr_, t.Text, outer_.X2 - 1);
  }
  if (icon) {
    ScreenWriter::PutAbsolute(outer_.X1 + 2, outer_.Y1, frameAttr_, U"[ ]");
    ScreenWriter::PutAbsolute(outer_.X1 + 3, outer_.Y1, iconAttr_,
                              std::u32string(1, Cp437Glyph(0xFE)));
  }
}

void ToolkitWindow::Draw() {
  Screen& s = DisplayAdapter::TheScreen();
  if (!shown_) {
    saved_.clear();
    saved_.reserve(static_cast<std::size_t>(outer_.Width() * outer_.Height()));
    for (int y = outer_.Y1; y <= outer_.Y2; ++y)
      for (int x = outer_.X1; x <= outer_.X2; ++x) saved_.push_back(s.At(x, y));
  }
  const Rect in = Interior();
  const std::u32string blanks(static_cast<std::size_t>(std::max(0, in.Width())), U' ');
  for (int y = in.Y1; y <= in.Y2; ++y)
    ScreenWriter::PutAbsolute(in.X1, y, interiorAttr_, blanks, in.X2);
  DrawFrameOnly();
  if (!shown_) ScreenWriter::PushWritingArea(in);
  shown_ = true;
}

void ToolkitWindow::Remove() {
  if (!shown_) return;
  shown_ = false;
  ScreenWriter::RemoveWritingArea(Interior());
  if (!restore_) return;
  Screen& s = DisplayAdapter::TheScreen();
  std::size_t i = 0;
  for (int y = outer_.Y1; y <= outer_.Y2; ++y)
    for (int x = outer_.X1; x <= outer_.X2; ++x, ++i)
      if (i < saved_.size() && s.Contains(x, y)) s.At(x, y) = saved_[i];
  saved_.clear();
}

void ToolkitWindow::Forget() {
  if (!shown_) return;
  shown_ = false;
  ScreenWriter::RemoveWritingArea(Interior());
  saved_.clear();
}

}  // namespace vornis
