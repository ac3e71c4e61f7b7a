#include "ui/help_window.h"

#include <algorithm>

#include "ui/any_key.h"
#include "ui/look_settings.h"
#include "ui/saved_cursor.h"
#include "ui/screen_writer.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

constexpr std::string_view ClosePrompt = " Press any key to continue ";
// Row 1 is the title line's, which goes on scrolling while the window waits.
constexpr int TopRow = 2;

}  // namespace

void ShowHelp(std::string_view title, std::span<const HelpLine> lines) {
  std::size_t keys = 0, what = 0;
  for (const HelpLine& l : lines) {
    keys = std::max(keys, l.Keys.size());
    what = std::max(what, l.What.size());
  }
  // A blank each side and two between the columns; room for the prompt and the title.
  int inner = static_cast<int>(keys + what) + 4;
  inner = std::max(
      {inner, static_cast<int>(ClosePrompt.size()) + 2, static_cast<int>(title.size()) + 8});
  const Rect area = ScreenWriter::ScreenArea();
  const int width = std::min(inner + 2, area.Width());
  // Frame, a blank row, the lines, a blank row, the prompt; without the blank rows where the
  // lines would not all fit with them.
  const int room = area.Height() - TopRow + 1;
  const int gap = static_cast<int>(lines.size()) + 5 <= room ? 1 : 0;
  const int rows = std::min(static_cast<int>(lines.size()), room - 3 - 2 * gap);
  const int height = rows + 3 + 2 * gap;
  const int x1 = std::max(1, (area.Width() - width) / 2 + 1);
  const int y1 = std::max(TopRow, (area.Height() - height) / 2 + 1);

  const SavedCursor cursor;
  ScreenWriter::HideCursor();
  const LookSettings& look = CurrentLook();
  ToolkitWindow window;
  window.SetFrame(x1, y1, x1 + width - 1, y1 + height - 1, FrameStyle::Single);
  window.SetTitle(title);
  window.SetCloseIcon(true);
  window.SetColours(look.DialogFrame, look.DialogBody, look.DialogTitle, look.FieldHotKey);
  window.Draw();
  const bool screenPositions = ScreenWriter::WritingArea() != window.Interior();
  if (screenPositions) ScreenWriter::UseScreenCoordinates(false);
  const int whatX = static_cast<int>(keys) + 4;
  for (int i = 0; i < rows; ++i) {
    const HelpLine& l = lines[static_cast<std::size_t>(i)];
    ScreenWriter::WriteTextAt(2, i + 1 + gap, look.FieldHotKey, l.Keys);
    ScreenWriter::WriteTextAt(whatX, i + 1 + gap, look.DialogBody, l.What);
  }
  ScreenWriter::WriteCentred(height - 2, look.FieldFocused, ClosePrompt);

  WaitForAnyKey(window);

  if (screenPositions) ScreenWriter::UseScreenCoordinates(true);
  window.Remove();
}

}  // namespace vornis
