#include "ui/key_table.h"

#include <array>

namespace vornis {
namespace {

constexpr std::array<KeyRow, 36> Rows{{
    {KeyPlace::List, "Arrows, PgUp, PgDn", "move the highlight"},
    {KeyPlace::List, "Home, End", "first, last entry"},
    {KeyPlace::List, "Ctrl+PgUp, Ctrl+PgDn", "first, last entry"},
    {KeyPlace::List, "Enter", "into a directory; on a file, its information"},
    {KeyPlace::List, "F10", "the information window (on a patch, its own)"},
    {KeyPlace::List, "F3", "the details window: hashes, database match"},
    {KeyPlace::List, "C", "convert the image to another layout"},
    {KeyPlace::List, "P", "apply a patch (IPS, BPS, UPS) to the image"},
    {KeyPlace::List, "J", "join the parts of a copier's set (NAME.1, ...)"},
    {KeyPlace::List, "S", "sort the list"},
    {KeyPlace::List, "/", "find an entry by a piece of its name"},
    {KeyPlace::List, "F2", "long names, one a row, or the columns"},
    {KeyPlace::List, "Ctrl+R", "read the directory again"},
    {KeyPlace::List, "F5", "zoom the window"},
    {KeyPlace::List, "Ctrl+F5, Alt+F5", "move, resize the window (arrows)"},
    {KeyPlace::List, "Click, double click", "highlight, as Enter"},
    {KeyPlace::List, "Wheel", "scroll the list"},
    {KeyPlace::List, "F1", "this window"},
    {KeyPlace::List, "Esc", "quit"},
    {KeyPlace::Search, "Characters, a paste", "add to the text searched for"},
    {KeyPlace::Search, "Backspace", "take the last character back"},
    {KeyPlace::Search, "Ctrl+N, Ctrl+P", "next, previous entry holding it"},
    {KeyPlace::Search, "Enter, Esc", "end the search where it stands"},
    {KeyPlace::Search, "Other keys", "end the search and act"},
    {KeyPlace::Search, "F1", "this window"},
    {KeyPlace::Dialog, "Tab, Shift+Tab", "next, previous field"},
    {KeyPlace::Dialog, "Up, Down", "move in a group of choices"},
    {KeyPlace::Dialog, "Space", "pick the highlighted choice"},
    {KeyPlace::Dialog, "Alt+letter", "the choice or button of its highlighted letter"},
    {KeyPlace::Dialog, "Enter", "press the focused button"},
    {KeyPlace::Dialog, "F10, Esc", "OK, cancel"},
    {KeyPlace::Dialog, "Alt+M", "convert: the other copiers' layouts"},
    {KeyPlace::Dialog, "Click", "pick a choice, press a button"},
    {KeyPlace::Dialog, "F1", "this window"},
    {KeyPlace::Anywhere, "Ctrl+C", "quit at once, also during a conversion"},
    {KeyPlace::Anywhere, "Ctrl+Z", "suspend; fg brings the screen back"},
}};

}  // namespace

std::span<const KeyRow> KeyTable() {
  return Rows;
}

std::string_view KeyPlaceHeading(KeyPlace place) {
  switch (place) {
    case KeyPlace::List:
      return "Main screen";
    case KeyPlace::Search:
      return "Search";
    case KeyPlace::Dialog:
      return "Dialogs";
    case KeyPlace::Anywhere:
      break;
  }
  return "Anywhere";
}

std::vector<HelpLine> HelpLinesFor(KeyPlace place) {
  std::vector<HelpLine> lines;
  for (const KeyRow& row : Rows)
    if (row.Place == place) lines.push_back({row.Keys, row.What});
  if (place != KeyPlace::Anywhere)
    for (const KeyRow& row : Rows)
      if (row.Place == KeyPlace::Anywhere) lines.push_back({row.Keys, row.What});
  return lines;
}

}  // namespace vornis
