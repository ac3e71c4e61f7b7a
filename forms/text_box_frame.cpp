/*
 * Sizes, centres and draws a box of lines in the constructor and removes it in the destructor, so
 * the box stands as long as the object lives.
 */
#include "forms/text_box_frame.h"

#include <algorithm>

#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {

TextBoxFrame::TextBoxFrame(FrameStyle style, const std::u32string& title,
                           const std::vector<std::u32string>& lines, int minInner) {
  int inner = minInner;
  for (const auto& line : lines) inner = std::max(inner, static_cast<int>(line.size()));
  // The frame takes two columns and the title is allowed four extra. A 20-cell line under a
  // 30-cell title gives max(22, 34) = 34, hence an inner_ of 32.
  int width = std::max(inner + 2, static_cast<int>(title.size()) + 4);
  const Rect area = ScreenWriter::ScreenArea();
  width = std::min(width, area.Width());
  inner_ = width - 2;
  // On a 25-row screen at most 21 lines are kept; the rest are not drawn.
  lineRows_ = std::min(static_cast<int>(lines.size()), area.Height() - 4);
  const int height = lineRows_ + 4;  // frame, lines, buttons, their shadows
  const int x1 = std::max(1, (area.Width() - width) / 2);
  const int y1 = std::max(1, (area.Height() - height) / 2);

  const LookSettings& look = CurrentLook();
  window_.SetFrame(x1, y1, x1 + width - 1, y1 + height - 1, style);
  window_.SetTitle(title);
  window_.SetColours(look.BoxFrame, look.BoxBody, look.BoxTitle, look.BoxFrame);
  window_.Draw();
  // The box writes in its own interior even when the caller had screen positions switched on.
  screenPositions_ = ScreenWriter::WritingArea() != window_.Interior();
  if (screenPositions_) ScreenWriter::UseScreenCoordinates(false);
  for (int i = 0; i < lineRows_; ++i)
    ScreenWriter::WriteTextAt(1, i + 1, look.BoxBody, lines[static_cast<std::size_t>(i)]);
}

TextBoxFrame::~TextBoxFrame() {
  // Switched back only when the constructor switched it off, so the caller gets back the mode it
  // had.
  if (screenPositions_) ScreenWriter::UseScreenCoordinates(true);
  window_.Remove();
}

}  // namespace vornis
