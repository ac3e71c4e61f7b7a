#pragma once
// Every key the program takes, in one table: where it acts, the keys as they are written, and
// what they do. The F1 windows are made from it, the manual's KEYS section names the same keys
// under the same headings (a test holds them together), so neither can leave a key out.

#include <span>
#include <string_view>
#include <vector>

#include "ui/help_window.h"

namespace vornis {

enum class KeyPlace {
  List,      // the main screen's file list
  Search,    // while a search by name runs
  Dialog,    // any dialog: the sort and conversion dialogs, the boxes
  Anywhere,  // whatever is on the screen
};

struct KeyRow {
  KeyPlace Place;
  std::string_view Keys;  // code page 437 text, as the help window writes it
  std::string_view What;
};

std::span<const KeyRow> KeyTable();

// The manual's heading for the place's keys ("Main screen", "Search", "Dialogs", "Anywhere").
std::string_view KeyPlaceHeading(KeyPlace place);

// The F1 window's lines for the place: its own keys, then those that act anywhere.
std::vector<HelpLine> HelpLinesFor(KeyPlace place);

}  // namespace vornis
