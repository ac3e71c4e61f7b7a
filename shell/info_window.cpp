#include "shell/info_window.h"

#include <string>

#include "cart/cart_info.h"
#include "cart/probe.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/screen_writer.h"
#include "ui/text_functions.h"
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
constexpr int SplitWarningColumn = 22;
constexpr std::int64_t BytesPerMbit = 131072;

void Line(int row, std::string_view label, std::string_view value) {
  ScreenWriter::WriteCharsAt(1, row, std::string(label) + std::string(value));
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
  ScreenWriter::WriteCharsAt(1, 1, Cp437("   File Name: ") + DisplayName(entry.Name));
  Line(2, "   File Size: ", FormatDecimal(entry.Size) + " bytes");

  if (!ProbeImage(entry)) {
    Line(3, " File Format: ", CartInfo.FormatName.view());
  } else {
    Line(3, " File Format: ", CartInfo.FormatName.view());
    Line(4, "    ROM Name: ", CartInfo.RomName.view());
    Line(5, "   Version #: ", FormatDecimal(CartInfo.Version));
    Line(
        6, "    Maker ID: ",
        CartInfo.MakerName.str() + " (" + RightAlignPad(FormatHex(CartInfo.MakerId), 4, '0') + ")");
    Line(7, "    ROM Size: ", FormatDecimal(CartInfo.RomSizeMbit) + "Mbit");
    // Whole megabits after the copier header; a mismatch hints at one part of a split image.
    const std::int64_t wholeMbit = (entry.Size - CartInfo.HeaderSize) / BytesPerMbit;
    if (wholeMbit != CartInfo.RomSizeMbit)
      ScreenWriter::WriteCharsAt(SplitWarningColumn, 7, "(Split file?)");
    if (InAcceptedRomTypes(CartInfo.RomType))
      Line(8, "    ROM Type: ", RomTypeNames[CartInfo.RomType]);
    else
      Line(8, "    ROM Type: UNKNOWN!", "");
    if (CartInfo.RomType != 0)
      Line(9, "    RAM Size: ", FormatDecimal(CartInfo.RamSizeKbit) + "Kbit");
  }

  while (KeyboardInput::ReadKey() == KeyNone) {
  }

  InfoWindow.Remove();
  ScreenWriter::CursorToOrigin();
  KeyboardInput::FlushKeys();
}

}  // namespace vornis
