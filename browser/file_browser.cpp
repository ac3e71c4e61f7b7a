#include "browser/file_browser.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "browser/browser_cursor.h"
#include "browser/browser_help.h"
#include "browser/browser_mouse.h"
#include "browser/browser_view.h"
#include "browser/browser_window_keys.h"
#include "browser/dir_reader.h"
#include "browser/file_list.h"
#include "browser/name_search.h"
#include "browser/sort_dialog.h"
#include "common/program_exit.h"
#include "ui/cp437.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/look_settings.h"
#include "ui/saved_cursor.h"
#include "ui/screen.h"
#include "ui/toolkit.h"
#include "ui/toolkit_window.h"

namespace vornis {

struct FileBrowser::State {
  FileList List;
  BrowserCursor Cursor;
  BrowserRowsDrawn Drawn;
  ToolkitWindow Window;
  Rect Frame{1, 2, DesignWidth, 23};
  FrameStyle Style = FrameStyle::Double;
  Rect MoveArea{1, 1, DesignWidth, DesignHeight};
  bool Zoomed = false;
  bool LongNames = false;  // one entry a row (F2) instead of columns
  Rect Unzoomed{1, 2, DesignWidth, 23};
  std::u32string Caption;
  bool CaptionIsPath = false;
  std::u32string Note;    // what the message line says on the "No Files" placeholder
  std::u32string Prompt;  // what the message line says while a search runs
  KeyCode Ending = KeyEsc;
  SortOrder DialogChoice;  // the sort dialog opens on the last order the user chose
  SortOrder Order{SortKey::Natural, false};  // the order the list is in
  std::string Mask = "*";
  int AttrMask = AttrAll;
  SourceOpener Opener;
  std::function<void()> OnChoice;
  std::function<void()> OnResize;
  // Inside a source: the source, the file it was opened from, the folder inside.
  std::shared_ptr<EntrySource> Inside;
  std::string InsideName;
  std::string Folder;
  // The databases' marks of the current directory's files, by name, and where the background
  // goes on looking (in the list's order) once the visible rows are done.
  MatchLook Look;
  std::unordered_map<std::string, MatchMark> Marks;
  std::size_t NextMark = 0;
  std::function<std::u32string(const FileEntry&)> MarkOf;

  // One entry's mark looked up: false when none was left to look up.
  bool MarkSome();

  BrowserLayout Layout() const { return LayoutOf(Window.Interior(), LongNames); }
  void SwitchView();
  void ReadList();
  std::u32string TitleForWidth(int width) const;
  void ShowWindow();
  void DrawContents();
  void Reframe(const Rect& r, FrameStyle style);
  void WindowKey(KeyCode key);
  bool EnterDirectory(const FileEntry& e);
  void ReadAgain();
  bool EnterSource(const FileEntry& e);
  void ShowListAgain(std::string_view highlight);
  KeyCode Search();
};

void FileBrowser::State::ReadList() {
  Marks.clear();
  NextMark = 0;
  DirListing listing;
  std::string fault;
  if (Inside) {
    listing.Entries = Inside->List(Folder);
    fault = Inside->Fault();
  } else {
    listing = ReadDirectory(Mask, AttrMask);
  }
  EntryTable& table = listing.Entries;
  Note.clear();
  if (!fault.empty()) {
    Note = DisplayName("Cannot read all of this archive: " + fault);
  } else if (listing.Error != 0) {
    Note = Cp437(std::string("Cannot read this directory: ") + std::strerror(listing.Error));
  } else if (table.Size() == 0 || (table.Size() == 1 && table.NameView(0) == "..")) {
    // Nothing in it but the way back up.
    Note = Cp437("No matching files found");
  }
  if (!Note.empty()) {
    // The placeholder leads; whatever could be read (at least the way back up) follows.
    EntryTable placeholder;
    if (placeholder.Add(NoFilesName, EntryStat{0, 0, AttrVolumeLabel}))
      table.Prepend(std::move(placeholder));
  }
  List.Assign(std::move(table));
  Cursor.Count = List.Size();
  Cursor.Top = 0;
  Cursor.Select(0);
  if (Inside) {
    // The archive's path and the folder inside it, as a directory's search path shows.
    std::string path = CurrentSearchPath("*");
    path.pop_back();
    Caption = DisplayName(path + InsideName + "#" + Folder + "*");
  } else {
    Caption = DisplayName(CurrentSearchPath(Mask));
  }
  CaptionIsPath = true;
}

// A path too long for the border keeps its end, which names the directory the user is in.
std::u32string FileBrowser::State::TitleForWidth(int width) const {
  const auto room = static_cast<std::size_t>(std::max(0, width - 4));
  if (!CaptionIsPath || Caption.size() <= room || room == 0) return Caption;
  std::size_t from = Caption.size() - (room - 1);
  while (from < Caption.size() && Caption[from] == WideTail) ++from;
  return std::u32string(1, CutMark) + Caption.substr(from);
}

void FileBrowser::State::ShowWindow() {
  const LookSettings& look = CurrentLook();
  Window.SetFrame(Frame.X1, Frame.Y1, Frame.X2, Frame.Y2, Style);
  Window.SetColours(look.ListFrame, look.ListNormal, look.ListTitle, look.WindowCloseIcon);
  Window.SetTitle(TitleForWidth(Window.Outer().Width()));
  Window.Draw();
}

void FileBrowser::State::DrawContents() {
  if (!Window.IsShown()) return;
  const BrowserLayout layout = Layout();
  Cursor.Count = List.Size();
  Cursor.Reshape(static_cast<std::size_t>(layout.Columns),
                 static_cast<std::size_t>(layout.ListRows));
  const bool marks = Look && !Inside && layout.LongNames;
  DrawBrowser(layout, List, Cursor, CurrentLook(), Note, Prompt, &Drawn, marks ? &MarkOf : nullptr);
}

bool FileBrowser::State::MarkSome() {
  if (!Look || Inside) return false;
  const auto wanted = [&](std::size_t i) {
    const FileEntry& e = List.At(i);
    return (e.Attr & (AttrDirectory | AttrVolumeLabel)) == 0 && Marks.find(e.Name) == Marks.end();
  };
  // The rows on the screen first, then the rest in the list's order.
  std::optional<std::size_t> next;
  if (LongNames) {
    const std::size_t rows = static_cast<std::size_t>(Layout().ListRows);
    for (std::size_t i = Cursor.Top; i < std::min(List.Size(), Cursor.Top + rows) && !next; ++i)
      if (wanted(i)) next = i;
  }
  for (; !next && NextMark < List.Size(); ++NextMark)
    if (wanted(NextMark)) next = NextMark;
  if (!next) return false;
  const FileEntry e = List.At(*next);
  Marks[e.Name] = Look(e);
  if (LongNames) {
    const std::size_t rows = static_cast<std::size_t>(Layout().ListRows);
    if (*next >= Cursor.Top && *next < Cursor.Top + rows) {
      Drawn.Valid = false;  // a row shows what it did not
      DrawContents();
    }
  }
  return true;
}

void FileBrowser::State::Reframe(const Rect& r, FrameStyle style) {
  const bool same = r.X1 == Frame.X1 && r.Y1 == Frame.Y1 && r.X2 == Frame.X2 && r.Y2 == Frame.Y2;
  if (same && style == Style) return;
  Frame = r;
  Style = style;
  if (!Window.IsShown()) return;
  // Off and on again, so the cells left uncovered come back and the newly covered are saved.
  Window.Remove();
  ShowWindow();
  DrawContents();
}

void FileBrowser::State::WindowKey(KeyCode key) {
  const LookSettings& look = CurrentLook();
  if (key == look.ZoomKey) {
    if (Zoomed) {
      Zoomed = false;
      Reframe(Unzoomed, Style);
    } else {
      Zoomed = true;
      Unzoomed = Frame;
      Reframe(MoveArea, Style);
    }
    return;
  }
  const bool resize = key == look.ResizeKey;
  // Arrows move or resize the window one cell at a time until Enter, Esc or the same key.
  for (;;) {
    const KeyCode k = KeyboardInput::ReadKey();
    if (k == KeyEnter || k == KeyEsc || k == key) return;
    const Rect next = resize ? ResizedFrame(Frame, MoveArea, k) : MovedFrame(Frame, MoveArea, k);
    Zoomed = false;
    Reframe(next, Style);
  }
}

// The first entry in view stays in view.
void FileBrowser::State::SwitchView() {
  const std::size_t first = Cursor.Top * Cursor.Columns;
  LongNames = !LongNames;
  Cursor.Top = first / static_cast<std::size_t>(Layout().Columns);
  DrawContents();
}

bool FileBrowser::State::EnterDirectory(const FileEntry& e) {
  if (Inside) {
    // A folder inside the source, or the way back up: to the folder above, or at the top out
    // of the source, with the highlight on where the user came from.
    std::string from;
    if (e.Name != "..") {
      Folder += e.Name + "/";
    } else if (Folder.empty()) {
      from = InsideName;
      Inside.reset();
      InsideName.clear();
    } else {
      Folder.pop_back();
      const std::size_t slash = Folder.rfind('/');
      from = Folder.substr(slash == std::string::npos ? 0 : slash + 1);
      Folder.resize(slash == std::string::npos ? 0 : slash + 1);
    }
    ShowListAgain(from);
    return true;
  }
  if (chdir(e.Name.c_str()) != 0) return false;
  ShowListAgain({});
  return true;
}

bool FileBrowser::State::EnterSource(const FileEntry& e) {
  if (!Opener || IsNoFilesPlaceholder(e)) return false;
  std::shared_ptr<EntrySource> source = Opener(e);
  if (!source) return false;
  Inside = std::move(source);
  InsideName = e.Name;
  Folder.clear();
  ShowListAgain({});
  return true;
}

// The list read again where the browser now is, in the order the sort dialog shows, drawn,
// the highlight on the entry of that name (the first entry when there is none).
void FileBrowser::State::ShowListAgain(std::string_view highlight) {
  ReadList();
  // The order the sort dialog shows is the order the list is in.
  Order = DialogChoice;
  if (!List.Sort(Order, &KeyboardInput::CtrlCWaiting)) throw CtrlBreakEnd();
  if (!highlight.empty()) {
    for (std::size_t i = 0; i < List.Size(); ++i) {
      if (List.NameAt(i) == highlight) {
        Cursor.Select(i);
        break;
      }
    }
  }
  Window.SetTitle(TitleForWidth(Window.Outer().Width()));
  Window.DrawFrameOnly();
  DrawContents();
}

// The directory read again in the list's order; the highlight stays on the name it was on while
// that is still there, else on the place it was at.
void FileBrowser::State::ReadAgain() {
  const std::size_t place = Cursor.Current;
  const std::size_t top = Cursor.Top;
  const std::string name = List.Empty() ? std::string() : std::string(List.NameAt(place));
  ReadList();
  if (!List.Sort(Order, &KeyboardInput::CtrlCWaiting)) throw CtrlBreakEnd();
  std::size_t at = place;
  for (std::size_t i = 0; i < List.Size(); ++i) {
    if (!List.IsPlaceholder(i) && List.NameAt(i) == name) {
      at = i;
      break;
    }
  }
  Cursor.Count = List.Size();
  Cursor.Top = top;
  Cursor.Select(at);
  Window.SetTitle(TitleForWidth(Window.Outer().Width()));
  Window.DrawFrameOnly();
  DrawContents();
}

namespace {

// The text searched for, after a slash, as the message line shows it; a text too long for the
// line keeps its end, where the typing goes on.
std::u32string SearchPrompt(std::string_view text, bool found, int width) {
  std::u32string typed = DisplayName(text);
  const std::u32string tail = found ? U"" : U"  (not found)";
  const auto room =
      static_cast<std::size_t>(std::max(3, width - 3 - static_cast<int>(tail.size())));
  if (typed.size() > room) {
    std::size_t from = typed.size() - (room - 1);
    while (from < typed.size() && typed[from] == WideTail) ++from;
    typed = std::u32string(1, CutMark) + typed.substr(from);
  }
  return U" /" + typed + tail;
}

}  // namespace

// Each character typed (or pasted) moves the highlight to the first entry from where the search
// began whose name holds the text; Backspace takes the last character back; Ctrl+N and Ctrl+P
// go on to the next and the previous entry holding it, and the search goes on from there.
// Enter and Esc end the search where it stands. Any other key ends it too and is handed back
// for the browser to do. The text has a limit, and a key that cannot change it costs nothing,
// so a flood of typing costs time in proportion to its length.
KeyCode FileBrowser::State::Search() {
  std::size_t origin = Cursor.Current;
  SearchText text;
  bool found = true;
  KeyCode ending = KeyNone;
  for (bool changed = true;;) {
    if (changed) {
      Prompt = SearchPrompt(text.Bytes(), found, Window.Interior().Width());
      DrawContents();
    }
    const KeyCode key = KeyboardInput::ReadTextKey();
    if (key == KeyEnter || key == KeyEsc) break;
    if (key == KeyF1) {
      ShowSearchHelp();
      changed = false;
      continue;
    }
    if (key == KeyCtrlN || key == KeyCtrlP) {
      changed = !text.Empty() && !List.Empty();
      if (!changed) continue;
      const std::size_t n = List.Size();
      const bool back = key == KeyCtrlP;
      const std::optional<std::size_t> at =
          FindName(List, text.Bytes(), (Cursor.Current + (back ? n - 1 : 1)) % n, back);
      found = at.has_value();
      if (at) Cursor.Select(origin = *at);
      continue;
    }
    if (key == KeyBackspace) {
      changed = text.Backspace();
    } else if ((key >= 0x20 && key < 0x7F) || IsTextKey(key)) {
      changed = text.Add(IsTextKey(key) ? TextOf(key) : static_cast<char32_t>(key));
    } else if (key == KeyPaste) {
      changed = text.AddPasted(KeyboardInput::LastPaste());
    } else {
      ending = key;
      break;
    }
    if (!changed) continue;
    const std::optional<std::size_t> at = FindName(List, text.Bytes(), origin);
    found = at.has_value() || text.Empty();
    Cursor.Select(at.value_or(text.Empty() ? origin : Cursor.Current));
  }
  Prompt.clear();
  DrawContents();
  return ending;
}

namespace {

// Entries looked at in one step of the background work: a few milliseconds at the most on a
// cold cache, so a key waits no longer than that.
constexpr std::size_t BackgroundBatch = 64;

struct BackgroundEnd {
  BackgroundEnd() = default;
  BackgroundEnd(const BackgroundEnd&) = delete;
  BackgroundEnd& operator=(const BackgroundEnd&) = delete;
  ~BackgroundEnd() { KeyboardInput::SetBackgroundWork({}); }
};

}  // namespace

FileBrowser::FileBrowser() : s_(std::make_unique<State>()) {}
FileBrowser::~FileBrowser() = default;

void FileBrowser::Create() {
  s_ = std::make_unique<State>();
}

void FileBrowser::LoadDirectory(std::string_view mask, int attrMask) {
  s_->Mask = std::string(mask);
  s_->AttrMask = attrMask;
  s_->ReadList();
  s_->Order = {SortKey::Natural, false};
}

void FileBrowser::SortList(SortOrder order) {
  s_->List.Sort(order);
  s_->Order = order;
}

void FileBrowser::SetCaption(std::u32string caption) {
  s_->Caption = std::move(caption);
  s_->CaptionIsPath = false;
}

void FileBrowser::SetCaption(std::string_view cp437Caption) {
  SetCaption(Cp437(cp437Caption));
}

void FileBrowser::PlaceWindow(int x1, int y1, int x2, int y2, FrameStyle frameStyle) {
  s_->Zoomed = false;
  const Screen& screen = Toolkit::TheScreen();
  const Rect r{std::max(1, x1), std::max(1, y1), std::min(screen.Width(), x2),
               std::min(screen.Height(), y2)};
  s_->Unzoomed = r;
  s_->Reframe(r, frameStyle);
}

void FileBrowser::SetMoveArea(int x1, int y1, int x2, int y2) {
  const Screen& screen = Toolkit::TheScreen();
  s_->MoveArea = {std::max(1, x1), std::max(1, y1), std::min(screen.Width(), x2),
                  std::min(screen.Height(), y2)};
}

void FileBrowser::Browse() {
  State& s = *s_;
  // A resize while another window had the screen is laid out now.
  if (s.OnResize) s.OnResize();
  if (!s.Window.IsShown()) s.ShowWindow();
  s.DrawContents();
  // The cursor is hidden while the bar shows the place, and comes back however browsing ends.
  const SavedCursor cursor;
  ScreenWriter::HideCursor();
  // While the user reads the screen, the entries not yet looked at are, a batch at a time, so
  // the first sort by size or time mostly finds them done. Ends with browsing.
  KeyboardInput::SetBackgroundWork(
      [&s] { return s.List.DescribeSome(BackgroundBatch) || s.MarkSome(); });
  const BackgroundEnd backgroundEnd;
  KeyCode pending = KeyNone;  // a key that ended a search, still to be done
  for (;;) {
    // A resize while a search, the sort dialog or a help window had the keys is laid out now.
    if (pending == KeyNone && s.OnResize) s.OnResize();
    KeyCode key =
        pending != KeyNone ? std::exchange(pending, KeyNone) : KeyboardInput::ReadKeyOrResize();
    if (key == KeyResize) continue;  // laid out at the top of the loop
    if (s.Cursor.Move(key)) {
      s.DrawContents();
      continue;
    }
    if (key == KeyMouse) {
      const ListClick click =
          ApplyClick(KeyboardInput::LastMouse(), s.Window.Outer(), s.Layout(), s.Cursor);
      if (click == ListClick::Nothing) continue;
      s.DrawContents();
      if (click != ListClick::Enter) continue;
      key = KeyEnter;
    }
    const LookSettings& look = CurrentLook();
    if (key == KeyEnter) {
      const FileEntry e = CurrentEntry();
      if ((e.Attr & AttrDirectory) == 0 || IsNoFilesPlaceholder(e)) {
        if (!s.Inside && (e.Attr & AttrDirectory) == 0 && s.EnterSource(e)) continue;
        s.Ending = KeyNone;
        break;
      }
      if (!s.EnterDirectory(e)) {
        s.Ending = KeyEnter;
        break;
      }
    } else if (key == 'S' || key == 's') {
      SortOrder choice = s.DialogChoice;
      if (RunSortDialog(choice)) {
        s.DialogChoice = choice;
        s.Order = choice;
        // The sort's looking at the entries waits for keys as a key wait does: Ctrl+C typed
        // meanwhile ends the program between two batches.
        if (!s.List.Sort(choice, &KeyboardInput::CtrlCWaiting)) throw CtrlBreakEnd();
        s.NextMark = 0;
        s.Cursor.Top = 0;
        s.Cursor.Select(0);
        if (s.OnChoice) s.OnChoice();
      }
      s.DrawContents();
    } else if (key == 'C' || key == 'c' || key == KeyF10 || key == KeyEsc ||
               key == KeyFunction(3) || key == 'P' || key == 'p' || key == 'J' || key == 'j') {
      s.Ending = key;
      break;
    } else if (key == look.MoveKey || key == look.ResizeKey || key == look.ZoomKey) {
      s.WindowKey(key);
    } else if (key == '/') {
      pending = s.Search();
    } else if (key == KeyCtrlR) {
      s.ReadAgain();
    } else if (key == KeyF2) {
      s.SwitchView();
      if (s.OnChoice) s.OnChoice();
    } else if (key == KeyF1) {
      ShowBrowserHelp();
    }
    // Every other key, Space and the tagging keys among them, does nothing.
  }
}

FileEntry FileBrowser::CurrentEntry() const {
  if (s_->List.Empty()) return NoFilesPlaceholder();
  return s_->List.At(std::min(s_->Cursor.Current, s_->List.Size() - 1));
}

std::size_t FileBrowser::EntriesLookedAt() const {
  return s_->List.DescribedCount();
}

void FileBrowser::SetSourceOpener(SourceOpener opener) {
  s_->Opener = std::move(opener);
}

void FileBrowser::SetMatchLook(MatchLook look) {
  State& s = *s_;
  s.Look = std::move(look);
  s.MarkOf = [&s](const FileEntry& e) {
    if ((e.Attr & (AttrDirectory | AttrVolumeLabel)) != 0) return MatchMarkCells(MatchMark::None);
    const auto at = s.Marks.find(e.Name);
    return MatchMarkCells(at == s.Marks.end() ? MatchMark::NotChecked : at->second);
  };
}

std::shared_ptr<EntrySource> FileBrowser::Source() const {
  return s_->Inside;
}

const std::string& FileBrowser::SourceName() const {
  return s_->InsideName;
}

const std::string& FileBrowser::SourceFolder() const {
  return s_->Folder;
}

void FileBrowser::SetLongNames(bool on) {
  if (on == s_->LongNames) return;
  if (s_->Window.IsShown()) {
    s_->SwitchView();
  } else {
    s_->LongNames = on;
  }
}

bool FileBrowser::LongNames() const {
  return s_->LongNames;
}

void FileBrowser::SetChosenOrder(SortOrder order) {
  s_->DialogChoice = order;
}

SortOrder FileBrowser::ChosenOrder() const {
  return s_->DialogChoice;
}

void FileBrowser::SetOnChoice(std::function<void()> onChoice) {
  s_->OnChoice = std::move(onChoice);
}

void FileBrowser::SetOnResize(std::function<void()> onResize) {
  s_->OnResize = std::move(onResize);
}

void FileBrowser::Relayout(int x1, int y1, int x2, int y2) {
  State& s = *s_;
  const bool shown = s.Window.IsShown();
  s.Window.Forget();
  s.Zoomed = false;
  const Screen& screen = Toolkit::TheScreen();
  const Rect r{std::max(1, x1), std::max(1, y1), std::min(screen.Width(), x2),
               std::min(screen.Height(), y2)};
  s.Frame = s.Unzoomed = s.MoveArea = r;
  if (!shown) return;
  s.ShowWindow();
  s.DrawContents();
}

KeyCode FileBrowser::EndingKey() const {
  return s_->Ending;
}

void FileBrowser::Redraw() {
  s_->ShowWindow();
}

void FileBrowser::GoToFirst() {
  s_->Cursor.Count = s_->List.Size();
  s_->Cursor.Top = 0;
  s_->Cursor.Select(0);
  s_->DrawContents();
}

bool FileBrowser::GoToName(std::string_view name) {
  s_->Cursor.Count = s_->List.Size();
  for (std::size_t i = 0; i < s_->List.Size(); ++i) {
    if (s_->List.IsPlaceholder(i) || s_->List.NameAt(i) != name) continue;
    s_->Cursor.Select(i);
    s_->DrawContents();
    return true;
  }
  return false;
}

void FileBrowser::RemoveWindow() {
  s_->Window.Remove();
}

void FileBrowser::Dispose() {
  s_->Window.Remove();
  s_->List.Clear();
  s_->Cursor = {};
}

}  // namespace vornis
