#pragma once
// F1 in the file browser: the keys of the list, and those of a search while one runs.

namespace vornis {

void ShowBrowserHelp();
void ShowSearchHelp();

}  // namespace vornis
