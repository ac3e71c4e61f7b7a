#include "shell/info_window.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cart/info_lines.h"
#include "common/file_identity.h"
#include "convert_command/convert_boxes.h"
#include "shell/screen_probe.h"
#include "ui/any_key.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/screen_writer.h"
#include "ui/text_fit.h"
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

constexpr int InteriorWidth = InfoX2 - InfoX1 - 1;
constexpr std::u32string_view TitleEnd = U" Info";

// A file name too long for its line keeps its beginning and its end, extension and all.
void Write(const std::vector<InfoLine>& lines) {
  for (const InfoLine& line : lines) {
    std::u32string text = Cp437(line.Label);
    const auto room = static_cast<std::size_t>(
        std::max(0, InteriorWidth - (line.Column - 1) - static_cast<int>(text.size())));
    text += line.ValueIsFileName  ? ShortenMiddle(DisplayName(line.Value), room)
            : line.ValueIsRomName ? RomNameGlyphs(line.Value)
                                  : Cp437(line.Value);
    ScreenWriter::WriteCharsAt(line.Column, line.Row, text);
  }
}

// The window; probe fills CartInfo and says whether it found an image, or sets end when the
// program must end at once (the window then never presented), or sets changed when the image
// it read is no longer the entry the list showed.
void ShowInfoWith(const FileEntry& entry, const std::function<bool()>& probe,
                  const std::optional<ProgramEnd>& end, const bool& changed) {
  ScreenWriter::HideCursor();

  ToolkitWindow InfoWindow;
  InfoWindow.SetFrame(InfoX1, InfoY1, InfoX2, InfoY2, FrameStyle::SingleDouble);
  InfoWindow.SetCloseIcon(true);
  // The name gives way so that the title keeps its end and never covers the close icon.
  const auto nameRoom = static_cast<std::size_t>(
      std::max(0, InfoWindow.TitleRoom() - static_cast<int>(TitleEnd.size())));
  InfoWindow.SetTitle(ShortenMiddle(DisplayName(entry.Name), nameRoom) + std::u32string(TitleEnd));
  InfoWindow.SetRestoreOnRemove(true);
  if (DisplayAdapter::IsColourDisplay())
    InfoWindow.SetColours(InfoFrameColour, InfoInteriorColour, InfoTitleColour,
                          InfoCloseIconColour);
  InfoWindow.Draw();

  ScreenWriter::WriteCentred(10, PromptColour, " Press any key to continue ");
  Write(InfoNameLines(entry));
  const bool isImage = probe();
  if (end) return;
  if (changed) {
    // What the window would describe is not the file the list showed.
    InfoWindow.Remove();
    ShowChangedBox();
    ScreenWriter::CursorToOrigin();
    KeyboardInput::FlushKeys();
    return;
  }
  Write(InfoProbeLines(entry, isImage, CartInfo));

  WaitForAnyKey(InfoWindow);

  InfoWindow.Remove();
  ScreenWriter::CursorToOrigin();
  KeyboardInput::FlushKeys();
}

}  // namespace

std::optional<ProgramEnd> ShowInfo(FileEntry entry) {
  std::optional<ProgramEnd> end;
  bool changed = false;
  ShowInfoWith(
      entry,
      [&] {
        const ProbeResult probe = ProbeFileIntoCartInfo(entry);
        end = EndOnFileError(probe);
        changed = probe.IsImage() && ChangedSinceListed(entry, CartInfo.Identity);
        return probe.IsImage();
      },
      end, changed);
  return end;
}

void ShowInfo(FileEntry entry, const std::function<bool()>& probe) {
  const std::optional<ProgramEnd> none;
  const bool unchanged = false;
  ShowInfoWith(entry, probe, none, unchanged);
}

}  // namespace vornis
