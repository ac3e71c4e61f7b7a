#include "shell/details_window.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cart/probe.h"
#include "db/match.h"
#include "db/range_confirm.h"
#include "shell/details_lines.h"
#include "shell/image_digest.h"
#include "ui/any_key.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/screen.h"
#include "ui/screen_writer.h"
#include "ui/text_fit.h"
#include "ui/toolkit.h"
#include "ui/toolkit_window.h"

namespace vornis {
namespace {

// The information window's look, wider and taller for the hashes and the database's names.
constexpr int DetailsX1 = 8, DetailsY1 = 3, DetailsX2 = 73, DetailsY2 = 23;
constexpr std::uint8_t FrameColour = 0x5E;
constexpr std::uint8_t InteriorColour = 0x5F;
constexpr std::uint8_t TitleColour = 0x59;
constexpr std::uint8_t CloseIconColour = 0x5A;
constexpr std::uint8_t PromptColour = 0x70;

// Rows and columns count from the interior's first, as the window's writing area does; the
// prompt takes the last row, as in the information window.
constexpr int InteriorWidth = DetailsX2 - DetailsX1 - 1;
constexpr int InteriorHeight = DetailsY2 - DetailsY1 - 1;
constexpr int FirstRow = 1;
constexpr int LastRow = InteriorHeight - 2;
constexpr std::u32string_view TitleEnd = U" Details";

// Where the SHA-1 will show: progress goes there while the image is read.
constexpr int ProgressRow = FirstRow + 5;

// A value too long for its row keeps as much of its beginning as of its end, never half of a
// wide character. (File names go through ShortenMiddle, which favours their extension.)
std::u32string CutMiddle(std::u32string_view glyphs, std::size_t cells) {
  if (glyphs.size() <= cells) return std::u32string(glyphs);
  if (cells == 0) return {};
  std::size_t head = (cells - 1) / 2, tail = cells - 1 - head;
  if (head > 0 && glyphs[head] == WideTail) --head;
  if (tail > 0 && glyphs[glyphs.size() - tail] == WideTail) --tail;
  return std::u32string(glyphs.substr(0, head)) + CutMark +
         std::u32string(glyphs.substr(glyphs.size() - tail));
}

void WriteRow(int row, const std::string& label, const std::u32string& value,
              bool fileName = false) {
  if (row > LastRow) return;
  const std::u32string text = Cp437(label);
  const auto room =
      static_cast<std::size_t>(std::max(0, InteriorWidth - static_cast<int>(text.size())));
  const std::u32string shown = fileName ? ShortenMiddle(value, room) : CutMiddle(value, room);
  ScreenWriter::WriteCharsAt(1, row, text + FitCells(shown, room));
}

void WriteRow(int row, const DetailsRow& r) {
  WriteRow(row, r.Label, r.ValueIsName ? DisplayName(r.Value) : Cp437(r.Value));
}

// The file's name and, for what is not an image or cannot be read, why nothing more shows.
void WriteHead(const FileEntry& entry) {
  WriteRow(FirstRow, "   File Name: ", DisplayName(entry.Name), true);
}

// Between chunks: the share read so far, shown when it changes, and Ctrl+C.
class Progress {
 public:
  bool operator()(std::int64_t done, std::int64_t total) {
    if (KeyboardInput::TakeWaitingCtrlC()) return false;
    const auto percent = static_cast<int>(total > 0 ? done * 100 / total : 100);
    if (percent != shown_ && done < total) {
      shown_ = percent;
      WriteRow(ProgressRow, "     Reading: ", Cp437(std::to_string(percent) + "%"));
      Toolkit::Present();
    }
    return true;
  }

 private:
  int shown_ = -1;
};

// What goes below the name; nothing when the program is to end (Ctrl+C while reading).
std::optional<ProgramEnd> WriteBody(const FileEntry& entry, DatabaseSet& databases) {
  const ProbeResult probe = ProbeImage(entry);
  if (probe.Outcome == ProbeOutcome::FileError) {
    WriteRow(FirstRow + 1, "       Error: ", DisplayName(std::strerror(probe.Errno)));
    return std::nullopt;
  }
  if (!probe.IsImage()) {
    WriteRow(FirstRow + 1, " File Format: ", Cp437(probe.Info.FormatName.view()));
    return std::nullopt;
  }
  DetailsFacts facts;
  facts.Info = probe.Info;
  const std::vector<Database>& dbs = databases.Databases();
  HashPlan plan =
      HashPlanFor(dbs, probe.Info.Identity.Size - probe.Info.HeaderSize, probe.Info.HeaderSize);
  plan.RangeSha1 = false;  // the few ranges a match needs are read again afterwards
  Progress progress;
  DigestResult read = ReadImageDigest(entry.Name, probe.Info, plan, std::ref(progress));
  if (read.Outcome == DigestOutcome::Stopped) return CtrlBreakEnd();
  if (read.Outcome == DigestOutcome::Failed) {
    WriteRow(FirstRow + 1, "       Error: ", DisplayName(read.Error));
    return std::nullopt;
  }
  facts.Digest = std::move(read.Digest);
  if (!ConfirmRanges(entry.Name, probe.Info.Identity, probe.Info.HeaderSize, dbs,
                     facts.Digest.Hashes)) {
    WriteRow(FirstRow + 1, "       Error: ", Cp437("changed while it was read"));
    return std::nullopt;
  }
  facts.DatabasesRead = !dbs.empty();
  facts.Match = MatchImage(dbs, facts.Digest.Hashes);
  facts.Errors = databases.Errors();
  int row = FirstRow + 1;
  for (const DetailsRow& r : DetailsRows(facts)) WriteRow(row++, r);
  return std::nullopt;
}

}  // namespace

std::optional<ProgramEnd> ShowDetails(const FileEntry& entry, DatabaseSet& databases) {
  ScreenWriter::HideCursor();

  ToolkitWindow window;
  window.SetFrame(DetailsX1, DetailsY1, DetailsX2, DetailsY2, FrameStyle::SingleDouble);
  window.SetCloseIcon(true);
  const auto nameRoom =
      static_cast<std::size_t>(std::max(0, window.TitleRoom() - static_cast<int>(TitleEnd.size())));
  window.SetTitle(ShortenMiddle(DisplayName(entry.Name), nameRoom) + std::u32string(TitleEnd));
  window.SetRestoreOnRemove(true);
  if (DisplayAdapter::IsColourDisplay())
    window.SetColours(FrameColour, InteriorColour, TitleColour, CloseIconColour);
  window.Draw();

  ScreenWriter::WriteCentred(InteriorHeight, PromptColour, " Press any key to continue ");
  WriteHead(entry);
  if (std::optional<ProgramEnd> end = WriteBody(entry, databases)) return end;

  WaitForAnyKey(window);

  window.Remove();
  ScreenWriter::CursorToOrigin();
  KeyboardInput::FlushKeys();
  return std::nullopt;
}

}  // namespace vornis
