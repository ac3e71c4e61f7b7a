/*
 * Opens a titled help window with the key table's lines for the list or a search.
 */
#include "browser/browser_help.h"

#include "ui/help_window.h"
#include "ui/key_table.h"

namespace vornis {

void ShowBrowserHelp() {
  ShowHelp("Keys: File List", HelpLinesFor(KeyPlace::List));
}

void ShowSearchHelp() {
  ShowHelp("Keys: Search", HelpLinesFor(KeyPlace::Search));
}

}  // namespace vornis
