#pragma once
// The toolkit's directory window: lists the current directory in columns, moves a highlight,
// enters subdirectories, sorts through its sort dialog, and returns when a key ends browsing.
//
// Keys while browsing: the arrows, PgUp, PgDn, Home, End, Ctrl+PgUp and Ctrl+PgDn move (see
// BrowserCursor); Enter on a directory makes it the process's working directory and lists it
// in the order of reading; S or s opens the sort dialog; / starts a search by name, which
// Enter or Esc ends (the message line shows what is typed); Enter on anything else, C, c, F10
// and Esc end browsing. The window keys of the LookSettings (Ctrl+F5 move, Alt+F5 resize, F5 zoom)
// stay on, confined to the move area: after Ctrl+F5 or Alt+F5 the arrows move or resize the
// window until Enter, Esc or the same key; F5 toggles between the move area and the last size.
// Enter on a file that the source opener opens (an archive) lists its entries the same way
// (see SetSourceOpener).
// Multiple selection is not supported: the flag is kept, and Space and the tagging keys do
// nothing either way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "browser/entry_source.h"
#include "browser/match_marks.h"
#include "browser/sort_order.h"
#include "common/file_entry.h"
#include "common/key_code.h"
#include "ui/screen_writer.h"

namespace vornis {

class FileBrowser {
 public:
  FileBrowser();
  ~FileBrowser();
  FileBrowser(const FileBrowser&) = delete;
  FileBrowser& operator=(const FileBrowser&) = delete;

  // Builds the list and the window; nothing is drawn.
  void Create();
  // Reads the current directory (subdirectories first, then files) in the order of reading.
  // The caption becomes the search path.
  void LoadDirectory(std::string_view mask, int attrMask);
  // Sorts the list; the highlight and scroll position stay.
  void SortList(SortOrder order);
  void SetCaption(std::u32string caption);
  void SetCaption(std::string_view cp437Caption);
  void PlaceWindow(int x1, int y1, int x2, int y2, FrameStyle frameStyle);
  void SetMoveArea(int x1, int y1, int x2, int y2);
  // Runs until a key ends browsing; draws the window the first time, the list every time. The
  // cursor is hidden meanwhile and given back as it was.
  void Browse();
  FileEntry CurrentEntry() const;
  // How many of the listed entries have been looked at (stat-ed) so far.
  std::size_t EntriesLookedAt() const;
  // Enter on a file the opener opens lists what it holds, as a directory, until ".." at its
  // top leads back with the highlight on the file. Without an opener no file is entered.
  void SetSourceOpener(SourceOpener opener);
  // While the browser lists a source's entries: the source, the name of the file it was
  // opened from (in the current directory) and the folder inside ("" or a path ending in "/").
  // Null in a directory of the file system.
  std::shared_ptr<EntrySource> Source() const;
  const std::string& SourceName() const;
  const std::string& SourceFolder() const;
  // With a look, the long-name view shows the databases' mark of each file in the current
  // directory, filled in the background after the first screen as the stats are, the visible
  // rows first; no key waits for it. Without one (no database), no column.
  void SetMatchLook(MatchLook look);
  // The view: one entry a row with its size and date (long names, F2), or the columns.
  void SetLongNames(bool on);
  bool LongNames() const;
  // The order the sort dialog opens on: the last the user chose.
  void SetChosenOrder(SortOrder order);
  SortOrder ChosenOrder() const;
  // Called once the user has chosen a view (F2) or an order (the sort dialog's OK).
  void SetOnChoice(std::function<void()> onChoice);
  // Called when browsing starts and whenever the terminal changes its size while the browser
  // waits: the caller lays the screen out again if it must, the window with Relayout.
  void SetOnResize(std::function<void()> onResize);
  // The screen was drawn anew at another size: the window forgets what lay under it, takes
  // this place (also as its move area) and is drawn again, the list with it.
  void Relayout(int x1, int y1, int x2, int y2);
  // The key that ended browsing (C, F3, F10, Esc); 0 after Enter on a file.
  KeyCode EndingKey() const;
  // Frame, caption and empty inside drawn again over whatever lies there.
  void Redraw();
  // Highlight on the first entry, list at the top, drawn.
  void GoToFirst();
  // Highlight on the entry of that name (a file just written), drawn; false when none has it,
  // and the highlight stays.
  bool GoToName(std::string_view name);
  // Takes the window off the screen, putting back what it covered.
  void RemoveWindow();
  // The browser is gone; its window, if shown, is removed.
  void Dispose();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace vornis
