#pragma once
// Whether an entry of the list is still what the list showed. A command of the screen that
// reads an entry (Enter, F10, F3, C, and every key added since) looks first: a file deleted or
// replaced since the directory was read is said to be so, in a box, rather than read as
// whatever its name now leads to ("Not an image" with the old size, say).

#include "common/file_entry.h"

namespace vornis {

enum class EntryNow {
  AsListed,  // the name leads to what was listed (or to what was never looked at)
  Gone,      // nothing has the name any more
  Changed,   // another file has it, or the file has another size or time
};

// Looks at the name again in the current directory, following links as the listing does.
// The parent entry and the empty directory's placeholder are always as listed.
EntryNow LookAgain(const FileEntry& listed);

// "NAME is no longer there (Ctrl+R reads the folder again)" or "NAME changed since it was
// listed (...)", in a message box that any of its keys closes.
void ShowNotAsListed(const FileEntry& listed, EntryNow now);

// LookAgain, and the box when the entry is not as listed: true when it is.
bool StillAsListed(const FileEntry& listed);

}  // namespace vornis
