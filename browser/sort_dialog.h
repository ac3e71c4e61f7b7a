#pragma once
// The browser's sort dialog: "Directory Sort Options".

#include "browser/sort_order.h"

namespace vornis {

// Shows the dialog opening on `choice`. OK (or F10): true, with the user's choice in `choice`.
// Cancel (or Esc): false, `choice` unchanged. The screen under the dialog comes back.
bool RunSortDialog(SortOrder& choice);

}  // namespace vornis
