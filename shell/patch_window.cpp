/*
 * Tells whether a file is a patch, and shows in a window what a patch says of itself. IsPatchFile
 * looks only at the first five bytes, while ShowPatchWindow has RowsOf read the file whole and
 * turn it into rows of label and value. The window then paints as many rows as it has lines. A
 * file that cannot be read or is broken still gets its window, with the reason as a row.
 */
#include "shell/patch_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/path_open.h"
#include "common/posix_io.h"
#include "common/read_at.h"
#include "patch/patch_files.h"
#include "patch/patch_folder.h"
#include "patch/patch_numbers.h"
#include "patch/patch_summary.h"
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

// The information window's look, as wide as the details window.
constexpr int X1 = 8, Y1 = 5, X2 = 73, Y2 = 19;
constexpr std::uint8_t FrameColour = 0x5E;
constexpr std::uint8_t InteriorColour = 0x5F;
constexpr std::uint8_t TitleColour = 0x59;
constexpr std::uint8_t CloseIconColour = 0x5A;
constexpr std::uint8_t PromptColour = 0x70;
// The cells between the side borders: 73 - 8 - 1 = 64.
constexpr int InteriorWidth = X2 - X1 - 1;
// 19 - 5 - 2 = 12, so rows 1 to 12 hold text and the prompt stands in row 13.
constexpr int LastRow = Y2 - Y1 - 2;  // the row above the prompt's
constexpr std::u32string_view TitleEnd = U" Patch";

struct Row {
  std::string Label;  // 14 cells, right-aligned as the information window's
  std::u32string Value;
};

// Pads to six digits and lets larger values grow: 0x1FF becomes 0x0001FF.
std::string Hex6(std::int64_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(v));
  return text;
}

// Adds rows from the top and returns as soon as nothing more can be said: after a read error,
// after a fault, or after the rows of an IPS, which states no source or target.
std::vector<Row> RowsOf(const FileEntry& entry) {
  std::vector<Row> rows;
  rows.push_back({"   File Name: ", DisplayName(entry.Name)});
  const ReadWhole read = ReadWholeFile(entry.Name, MaxPatchSize);
  if (!read.Error.empty()) {
    rows.push_back({"      Cannot: ", Cp437("be read: " + read.Error)});
    return rows;
  }
  rows.push_back({"   File Size: ", Cp437(std::to_string(read.Bytes.size()) + " bytes")});
  PatchSummary summary;
  const auto fault = SummarizePatch(read.Bytes, summary);
  const bool ips = summary.Kind == PatchKind::Ips || summary.Kind == PatchKind::Ips32;
  const char* unit = ips ? " records" : summary.Kind == PatchKind::Bps ? " actions" : " hunks";
  // This row comes before the fault is looked at, so a broken patch still shows its kind and the
  // number of records in the summary.
  rows.push_back({"        Kind: ", Cp437(std::string(PatchKindName(summary.Kind)) + ", " +
                                          std::to_string(summary.Records) + unit)});
  if (fault) {
    rows.push_back({"      Broken: ",
                    Cp437("at byte " + std::to_string(fault->Offset) + ": " + fault->Reason)});
    return rows;
  }
  if (ips) {
    // Without records there is no range to show. HighestEnd lies one past the last byte written: a
    // lowest offset of 0x200 and an end of 0x210 show as 0x000200 to 0x00020F.
    if (summary.Ips.Records > 0)
      rows.push_back({"      Writes: ", Cp437(Hex6(summary.Ips.LowestAt) + " to " +
                                              Hex6(summary.Ips.HighestEnd - 1))});
    if (summary.Ips.CutTo)
      rows.push_back({"     Cuts To: ", Cp437(std::to_string(*summary.Ips.CutTo) + " bytes")});
    rows.push_back({"    Made For: ", Cp437("an IPS names no image; P on one applies it")});
    return rows;
  }
  rows.push_back({"      Source: ", Cp437(std::to_string(summary.SourceSize) + " bytes, CRC-32 " +
                                          Crc32Hex(summary.SourceCrc))});
  rows.push_back({"      Target: ", Cp437(std::to_string(summary.TargetSize) + " bytes, CRC-32 " +
                                          Crc32Hex(summary.TargetCrc))});
  rows.push_back(
      {"  Own CRC-32: ", Cp437(Crc32Hex(summary.PatchCrc) +
                               (summary.PatchCrcAgrees ? ", right" : ", wrong: damaged"))});
  const std::vector<std::string> images = ImagesForPatch(".", summary);
  if (images.empty()) rows.push_back({"    Made For: ", Cp437("no image in this folder")});
  // Only the first image carries the label; the others get 14 blanks, so the names stay in one
  // column.
  for (std::size_t i = 0; i < images.size(); ++i)
    rows.push_back({i == 0 ? "    Made For: " : "              ", DisplayName(images[i])});
  return rows;
}

}  // namespace

bool IsPatchFile(const FileEntry& entry) {
  // Folders, volume labels and files too small are turned away before anything is opened.
  if ((entry.Attr & (AttrDirectory | AttrVolumeLabel)) != 0 || entry.Size < 8) return false;
  // A file that cannot be opened, or gives fewer than five bytes, is simply not a patch here; no
  // error is shown.
  const OpenedPath opened = OpenPath(entry.Name, OpenAs::Reading);
  if (!opened.IsOpenForReading()) return false;
  const UniqueFd& fd = opened.Fd;
  std::uint8_t head[5] = {};
  if (ReadAt(fd.Get(), head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
  return PatchKindOf(head) != PatchKind::Unknown;
}

void ShowPatchWindow(const FileEntry& entry) {
  ScreenWriter::HideCursor();
  ToolkitWindow window;
  window.SetFrame(X1, Y1, X2, Y2, FrameStyle::SingleDouble);
  window.SetCloseIcon(true);
  // The name gets what the title's 6 closing cells leave. The floor of 0 matters because a
  // negative number cast to size_t would become a huge width.
  const auto nameRoom =
      static_cast<std::size_t>(std::max(0, window.TitleRoom() - static_cast<int>(TitleEnd.size())));
  window.SetTitle(ShortenMiddle(DisplayName(entry.Name), nameRoom) + std::u32string(TitleEnd));
  window.SetRestoreOnRemove(true);
  if (DisplayAdapter::IsColourDisplay())
    window.SetColours(FrameColour, InteriorColour, TitleColour, CloseIconColour);
  window.Draw();
  ScreenWriter::WriteCentred(Y2 - Y1 - 1, PromptColour, " Press any key to continue ");

  // Read after the frame and prompt are drawn, so the window is already up while a large patch is
  // being read.
  const std::vector<Row> rows = RowsOf(entry);
  int row = 1;
  for (std::size_t i = 0; i < rows.size() && row <= LastRow; ++i, ++row) {
    const std::u32string label = Cp437(rows[i].Label);
    // A label of 14 cells leaves 64 - 14 = 50 for the value.
    const auto room = static_cast<std::size_t>(InteriorWidth - static_cast<int>(label.size()));
    // The last row left says how many names it has no room for.
    if (row == LastRow && i + 1 < rows.size()) {
      // The count includes the row whose place this line takes. With 15 rows, 11 are shown and the
      // twelfth line says 15 - 11 = 4 more; with exactly 12, the last is shown as usual.
      const std::string more = "... and " + std::to_string(rows.size() - i) + " more";
      ScreenWriter::WriteCharsAt(1, row, label + Cp437(more));
      break;
    }
    ScreenWriter::WriteCharsAt(1, row, label + ShortenMiddle(rows[i].Value, room));
  }
  WaitForAnyKey(window);
  window.Remove();
  ScreenWriter::CursorToOrigin();
  // Drops keys typed ahead, so that they do not act on the screen underneath.
  KeyboardInput::FlushKeys();
}

}  // namespace vornis
