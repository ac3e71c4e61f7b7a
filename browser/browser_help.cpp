#include "browser/browser_help.h"

#include <array>

#include "ui/help_window.h"

namespace vornis {

void ShowBrowserHelp() {
  static constexpr std::array<HelpLine, 18> Lines{{
      {"Arrows, PgUp, PgDn", "move the highlight"},
      {"Home, End", "first, last entry"},
      {"Ctrl+PgUp, Ctrl+PgDn", "first, last entry"},
      {"Enter", "into a directory; on a file, its information"},
      {"F10", "the information window"},
      {"F3", "the details window: hashes, database match"},
      {"C", "convert the image to another layout"},
      {"P", "apply a patch (IPS, BPS, UPS) to the image"},
      {"S", "sort the list"},
      {"/", "find an entry by a piece of its name"},
      {"F2", "long names, one a row, or the columns"},
      {"Ctrl+R", "read the directory again"},
      {"F5", "zoom the window"},
      {"Ctrl+F5, Alt+F5", "move, resize the window (arrows)"},
      {"Click, double click", "highlight, as Enter"},
      {"Wheel", "scroll the list"},
      {"F1", "this window"},
      {"Esc", "quit"},
  }};
  ShowHelp("Keys: File List", Lines);
}

void ShowSearchHelp() {
  static constexpr std::array<HelpLine, 6> Lines{{
      {"Characters, a paste", "add to the text searched for"},
      {"Backspace", "take the last character back"},
      {"Ctrl+N, Ctrl+P", "next, previous entry holding it"},
      {"Enter, Esc", "end the search where it stands"},
      {"Other keys", "end the search and act"},
      {"F1", "this window"},
  }};
  ShowHelp("Keys: Search", Lines);
}

}  // namespace vornis
