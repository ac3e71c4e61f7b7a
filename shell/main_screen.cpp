#include "shell/main_screen.h"

#include <algorithm>
#include <optional>
#include <string>

#include "browser/file_browser.h"
#include "browser/listed_entry.h"
#include "common/file_entry.h"
#include "shell/convert_key.h"
#include "shell/details_window.h"
#include "shell/entry_mark.h"
#include "shell/info_window.h"
#include "shell/join_key.h"
#include "shell/marquee.h"
#include "shell/member_commands.h"
#include "shell/patch_key.h"
#include "shell/patch_window.h"
#include "ui/display_adapter.h"
#include "ui/keyboard_input.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

constexpr std::uint8_t StatusColour = 19, StatusMono = 112;
constexpr std::uint8_t StatusAfterConvertColour = 79, StatusAfterConvertMono = 15;
constexpr const char* AllFiles = "*.*";
// Where the screen is wider than the design's, the status line also names the help key.
constexpr std::string_view HelpHint = " / F1 = Help";

// The main screen's rows for the screen as large as it is now: the list from row 2 to the row
// above the status line, which is the last row but one (23 and 24 as designed).
int StatusRow() {
  return Toolkit::TheScreen().Height() - 1;
}

// The status line's attributes last written, so a new layout writes it as it was.
struct StatusLook {
  std::uint8_t Colour = StatusColour, Mono = StatusMono;
};

void WriteStatusLine(StatusLook& look, std::uint8_t colour, std::uint8_t mono) {
  look = {colour, mono};
  std::string line(StatusLine);
  if (Toolkit::TheScreen().Width() > DesignWidth) line += HelpHint;
  // Below the list's window, which may be shown (a new layout): in screen positions.
  const bool screenPositions = ScreenWriter::UsingScreenCoordinates();
  ScreenWriter::UseScreenCoordinates(true);
  ScreenWriter::WriteCentred(StatusRow(), DisplayAdapter::IsColourDisplay() ? colour : mono,
                             std::string_view(line));
  ScreenWriter::UseScreenCoordinates(screenPositions);
}

// The largest screen the program lays out: a terminal larger still (a size no display shows,
// which a terminal may claim all the same) shows it in the middle, as the design's screen is.
constexpr int MaxScreenCols = 1024, MaxScreenRows = 512;

// The size the screen is to have: the terminal's, but never less than the design's nor more
// than the largest, or the design's alone when asked for.
TerminalSize WantedSize(const ScreenStart& start) {
  if (start.DesignSize) return {};
  const TerminalSize room = Toolkit::TheConsole().Size();
  return {std::clamp(room.Cols, DesignWidth, MaxScreenCols),
          std::clamp(room.Rows, DesignHeight, MaxScreenRows)};
}

// After a resize: the screen at its new size, drawn anew: background, status line, the list's
// window filling what lies between the title row and the status line. The title row comes
// back with the next tick.
void LayOutAgain(const ScreenStart& start, FileBrowser& browser, StatusLook& status) {
  const TerminalSize size = WantedSize(start);
  Screen& screen = Toolkit::TheScreen();
  if (screen.Width() == size.Cols && screen.Height() == size.Rows) return;
  screen.Resize(size.Cols, size.Rows);
  ScreenWriter::FillWholeScreen(ProgramBackground.Attr, ProgramBackground.Char);
  WriteStatusLine(status, status.Colour, status.Mono);
  browser.Relayout(1, 2, size.Cols, StatusRow() - 1);
}

// The view and order as the browser has them, for the state file: the order only once the
// user chose one, in this run or an earlier one.
class ViewKeeper {
 public:
  ViewKeeper(const ScreenStart& start, FileBrowser& browser)
      : start_(start), browser_(browser), order_(start.Kept.Order) {}
  void Chosen() {
    ViewState now{browser_.LongNames(), order_};
    if (browser_.ChosenOrder() != order_.value_or(DefaultOrder)) now.Order = browser_.ChosenOrder();
    order_ = now.Order;
    if (now == written_) return;
    const Status written = WriteViewState(start_.StatePath, now);
    if (written) written_ = now;
    if (start_.SaveError != nullptr) *start_.SaveError = written.Error;
  }
  static constexpr SortOrder DefaultOrder{SortKey::Name, false};

 private:
  const ScreenStart& start_;
  FileBrowser& browser_;
  std::optional<SortOrder> order_;
  std::optional<ViewState> written_;
};

ProgramEnd Run(DatabaseSet& databases, const ScreenStart& start) {
  const TerminalSize size = WantedSize(start);
  Toolkit::TheScreen().Resize(size.Cols, size.Rows);
  ScreenWriter::ClearScreen();
  MarqueeText = MarqueeAdvert;
  KeyboardInput::InstallIdleRoutine(&MarqueeTick);
  if (!DisplayAdapter::IsColourDisplay()) {
    DisplayAdapter::SetMonochromeMode(true);
    RestoreLookDefaults();
  }
  ScreenWriter::FillWholeScreen(ProgramBackground.Attr, ProgramBackground.Char);

  FileBrowser browser;
  StatusLook status;
  browser.Create();
  WriteStatusLine(status, StatusColour, StatusMono);
  browser.LoadDirectory(AllFiles, AttrAll);
  // The order kept from the last run, if the user had chosen one; else the design's.
  browser.SortList(start.Kept.Order.value_or(ViewKeeper::DefaultOrder));
  if (start.Kept.Order) browser.SetChosenOrder(*start.Kept.Order);
  browser.SetLongNames(start.LongNames.value_or(start.Kept.LongNames));
  ViewKeeper keeper(start, browser);
  if (!start.StatePath.empty()) browser.SetOnChoice([&keeper] { keeper.Chosen(); });
  browser.SetCaption(ProgramCaption);
  const int width = Toolkit::TheScreen().Width(), listEnd = StatusRow() - 1;
  browser.PlaceWindow(1, 2, width, listEnd, FrameStyle::Double);
  browser.SetMoveArea(1, 2, width, listEnd);
  browser.SetSourceOpener(&OpenArchive);
  // Only where there are databases to ask: the column costs a look at the folders, no read.
  if (databases.AnyFiles())
    browser.SetMatchLook([&databases](const FileEntry& e) { return EntryMark(e, databases); });
  browser.SetOnResize([&] { LayOutAgain(start, browser, status); });

  for (;;) {
    browser.Browse();
    CurrentFileEntry = browser.CurrentEntry();
    const KeyCode key = browser.EndingKey();
    // Inside an archive the entries are its members, not files of the current directory.
    const auto archive = std::dynamic_pointer_cast<ArchiveSource>(browser.Source());
    // An entry deleted or replaced since the list was read is said to be so, and not read as
    // whatever its name leads to now; the list stays as it was until Ctrl+R.
    if (!archive && key != KeyEsc && !StillAsListed(CurrentFileEntry)) continue;
    // The commands' windows and dialogs are placed for the design's screen: in the middle of
    // a larger one.
    std::optional<ScreenWriter::DesignAreaInForce> centred(std::in_place);
    if (key == 'C' || key == 'c') {
      const std::optional<ProgramEnd> end =
          archive ? ConvertMemberKey(*archive, browser.SourceFolder(), CurrentFileEntry, browser)
                  : ConvertKey(CurrentFileEntry, browser);
      if (end) return *end;
      centred.reset();
      WriteStatusLine(status, StatusAfterConvertColour, StatusAfterConvertMono);
      // Re-read so a converted file shows, in name order whatever order was chosen before.
      browser.LoadDirectory(AllFiles, AttrAll);
      browser.SortList(SortOrder{SortKey::Name, false});
      browser.Redraw();
      browser.GoToFirst();
    } else if (key == 'P' || key == 'p') {
      // On a file of the folder only; an archive's members are patched from the command line.
      if (archive || (CurrentFileEntry.Attr & AttrDirectory) != 0) continue;
      const std::optional<std::string> written = PatchKey(CurrentFileEntry, browser, databases);
      centred.reset();
      // The dialog took the list off the screen: read again, the new file highlighted.
      browser.LoadDirectory(AllFiles, AttrAll);
      browser.SortList(SortOrder{SortKey::Name, false});
      browser.Redraw();
      WriteStatusLine(status, StatusColour, StatusMono);
      if (!browser.GoToName(written ? *written : CurrentFileEntry.Name)) browser.GoToFirst();
    } else if (key == 'J' || key == 'j') {
      // On a file of the folder only: a part of a copier's set.
      if (archive || (CurrentFileEntry.Attr & AttrDirectory) != 0) continue;
      const JoinKeyResult joined = JoinKey(CurrentFileEntry, browser);
      if (joined.End) return *joined.End;
      centred.reset();
      browser.LoadDirectory(AllFiles, AttrAll);
      browser.SortList(SortOrder{SortKey::Name, false});
      browser.Redraw();
      WriteStatusLine(status, StatusColour, StatusMono);
      if (!browser.GoToName(joined.Written ? *joined.Written : CurrentFileEntry.Name))
        browser.GoToFirst();
    } else if (key == KeyEsc) {
      centred.reset();
      break;
    } else if (key == KeyFunction(3)) {
      // On a file or an archive's member only: on a directory, a folder of an archive or the
      // way back up it does nothing.
      std::optional<ProgramEnd> end;
      if (archive) {
        if (const ArchiveMember* member =
                archive->Find(browser.SourceFolder(), CurrentFileEntry.Name))
          end = ShowMemberDetails(archive->Path(), archive->Listing(), *member, databases);
      } else if ((CurrentFileEntry.Attr & AttrDirectory) == 0) {
        end = ShowDetails(CurrentFileEntry, databases);
      }
      if (end) return *end;
    } else if (archive) {
      ShowMemberInfo(*archive, browser.SourceFolder(), CurrentFileEntry);
    } else if (IsPatchFile(CurrentFileEntry)) {
      ShowPatchWindow(CurrentFileEntry);
    } else if (std::optional<ProgramEnd> end = ShowInfo(CurrentFileEntry)) {
      return *end;
    }
  }

  ScreenWriter::ClearScreen();
  browser.Dispose();
  KeyboardInput::InstallIdleRoutine(&KeyboardInput::EmptyIdleRoutine);
  ScreenWriter::ShowCursor();
  ScreenWriter::ClearScreen();
  return ProgramEnd{};
}

}  // namespace

FileEntry CurrentFileEntry;

ProgramEnd RunProgram() {
  DatabaseSet databases;
  return RunProgram(databases);
}

ProgramEnd RunProgram(DatabaseSet& databases) {
  return RunProgram(databases, ScreenStart{});
}

ProgramEnd RunProgram(DatabaseSet& databases, const ScreenStart& start) {
  try {
    return Run(databases, start);
  } catch (const ProgramEnd& end) {  // Ctrl-Break in a key wait, or the terminal gone
    return end;
  }
}

}  // namespace vornis
