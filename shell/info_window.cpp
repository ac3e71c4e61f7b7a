#include "shell/info_window.h"

#include <string>
#include <vector>

#include "cart/cart_info.h"
#include "cart/info_lines.h"
#include "cart/probe.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/screen_writer.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

// The window's geometry and colours.
constexpr int InfoX1 = 25, InfoY1 = 10, InfoX2 = 65, InfoY2 = 21;
constexpr std::uint8_t InfoFrameColour = 0x5E;
constexpr std::uint8_t InfoInteriorColour = 0x5F;
constexpr std::uint8_t InfoTitleColour = 0x59;
constexpr std::uint8_t InfoCloseIconColour = 0x5A;
constexpr std::uint8_t PromptColour = 0x70;

void Write(const std::vector<InfoLine>& lines) {
  for (const InfoLine& line : lines) {
    std::u32string text = Cp437(line.Label);
    text += line.ValueIsFileName ? DisplayName(line.Value) : Cp437(line.Value);
    ScreenWriter::WriteCharsAt(line.Column, line.Row, text);
  }
}

}  // namespace

void ShowInfo(FileEntry entry) {
  ScreenWriter::HideCursor();

  ToolkitWindow InfoWindow;
  InfoWindow.SetFrame(InfoX1, InfoY1, InfoX2, InfoY2, FrameStyle::SingleDouble);
  InfoWindow.SetTitle(DisplayName(entry.Name) + Cp437(" Info"));
  InfoWindow.SetCloseIcon(true);
  InfoWindow.SetRestoreOnRemove(true);
  if (DisplayAdapter::IsColourDisplay())
    InfoWindow.SetColours(InfoFrameColour, InfoInteriorColour, InfoTitleColour,
                          InfoCloseIconColour);
  InfoWindow.Draw();

  ScreenWriter::WriteCentred(10, PromptColour, " Press any key to continue ");
  Write(InfoNameLines(entry));
  const bool isImage = ProbeImage(entry);
  Write(InfoProbeLines(entry, isImage, CartInfo));

  while (KeyboardInput::ReadKey() == KeyNone) {
  }

  InfoWindow.Remove();
  ScreenWriter::CursorToOrigin();
  KeyboardInput::FlushKeys();
}

}  // namespace vornis
