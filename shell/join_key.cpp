#include "shell/join_key.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "browser/replace_question.h"
#include "cart/copier_layout.h"
#include "cart/part_names.h"
#include "cart/part_set.h"
#include "common/path_open.h"
#include "convert/file_assembly.h"
#include "convert/safe_writer.h"
#include "convert/target_name.h"
#include "convert_command/dialog_look.h"
#include "convert_command/progress_bar.h"
#include "forms/message_box.h"
#include "shell/wrapped_box.h"
#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/text_fit.h"

namespace vornis {
namespace {

// The conversion dialog's box and colours: the join's box is its sibling.
using namespace dialog_look;
constexpr int TextX = 13, FirstRow = 7, LastTextRow = 10;
constexpr std::size_t BoxText = 44;  // the message boxes' lines

void ShowBox(const char* title, const std::vector<std::u32string>& texts) {
  ShowWrappedBox(title, texts, BoxText);
}

void Refuse(const std::u32string& why) {
  ShowBox(" Join Error: ", {why, Cp437("Nothing was written.")});
}

// The box the join runs in: the parts, then the bar on row 12.
void DrawBox(const FileEntry& entry, const std::vector<std::string>& parts,
             const std::string& target) {
  const bool colour = DisplayAdapter::IsColourDisplay();
  ScreenWriter::DrawTitledFrame(BoxX1, BoxY1, BoxX2, BoxY2, colour ? BoxBorder : BoxBorderMono,
                                colour ? BoxTitle : BoxTitleMono, colour ? BoxBody : BoxBodyMono,
                                FrameStyle::Double, Cp437(" Join: ") + DisplayName(entry.Name));
  const auto room = static_cast<std::size_t>(BoxX2 - TextX - 1);
  std::u32string list = Cp437("Parts: ");
  for (std::size_t i = 0; i < parts.size(); ++i)
    list += (i == 0 ? U"" : U", ") + DisplayName(parts[i]);
  ScreenWriter::WriteTextAt(TextX, FirstRow, 0, ShortenMiddle(list, room));
  ScreenWriter::WriteTextAt(TextX, FirstRow + 2, 0,
                            ShortenMiddle(Cp437("Into:  ") + DisplayName(target), room));
  (void)LastTextRow;
}

}  // namespace

JoinKeyResult JoinKey(const FileEntry& entry, FileBrowser& browser) {
  JoinKeyResult result;
  browser.RemoveWindow();
  ScreenWriter::FillWholeScreen(ProgramBackground.Attr, ProgramBackground.Char);
  const std::optional<std::string> whole = SetWholePath(entry.Name);
  if (!whole) {
    Refuse(DisplayName(entry.Name) + Cp437(" is named as no part of a copier's set."));
    return result;
  }
  const std::vector<std::string> names = FindPartFiles(entry.Name);
  std::vector<OpenedPath> opened;
  std::vector<PartInput> parts;
  for (const std::string& name : names) {
    opened.push_back(OpenPath(name, OpenAs::Reading));
    const OpenedPath& o = opened.back();
    if (!o.IsOpenForReading()) {
      Refuse(DisplayName(name) + Cp437(": ") +
             Cp437(o ? std::string("not a regular file") : OpenErrorText(o)));
      return result;
    }
    parts.push_back({name, o.Fd.Get(), static_cast<std::int64_t>(o.Stat.st_size)});
  }
  if (parts.size() < 2) {
    Refuse(Cp437("No other part of ") + DisplayName(entry.Name) + Cp437("'s set is here."));
    return result;
  }
  const PartSetCheck check = CheckPartSet(parts);
  if (!check.Problem.empty()) {
    Refuse(DisplayName(check.Problem));
    return result;
  }
  const std::string target = TargetName(*whole, LayoutRow(check.Layout).Extensions[0]);
  for (const OpenedPath& o : opened) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && st.st_dev == o.Stat.st_dev &&
        st.st_ino == o.Stat.st_ino) {
      Refuse(DisplayName(target) + Cp437(" is one of the parts."));
      return result;
    }
  }
  DrawBox(entry, names, target);
  const ReplaceAnswer answer = AskBeforeReplacing(target);
  if (answer == ReplaceAnswer::Cancel) return result;

  const CopierHeader header = JoinedHeader(check);
  std::vector<FilePiece> pieces;
  pieces.push_back({-1, 0, 0, std::vector<std::uint8_t>(header.begin(), header.end())});
  for (std::size_t i = 0; i < parts.size(); ++i)
    pieces.push_back({parts[i].Fd, check.DataStart[i], check.DataLength[i]});
  WriteDirectory dir;
  if (const int err = dir.Open(".")) {
    Refuse(Cp437(std::strerror(err)));
    return result;
  }
  ProgressBar bar;
  const AssemblyResult r =
      AssembleFile(dir, target, 0644, answer == ReplaceAnswer::Replace, pieces, &bar);
  switch (r.Outcome) {
    case AssemblyOutcome::Written:
      result.Written = target;
      ShowBox(" Join ", {Cp437("Joined ") + Cp437(std::to_string(parts.size())) +
                         Cp437(" parts into ") + DisplayName(target) + Cp437(".")});
      break;
    case AssemblyOutcome::Interrupted:
      result.End = CtrlBreakEnd();
      break;
    case AssemblyOutcome::TargetExists:
      Refuse(DisplayName(target) + Cp437(" was made by someone else meanwhile."));
      break;
    case AssemblyOutcome::SourceShort:
      Refuse(Cp437("A part changed while it was read."));
      break;
    case AssemblyOutcome::Failed:
      Refuse(DisplayName(target) + Cp437(": ") + Cp437(std::strerror(r.Errno)));
      break;
  }
  return result;
}

}  // namespace vornis
