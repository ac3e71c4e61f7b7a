#include "ui/sort_dialog.h"

namespace vornis {

bool RunSortDialog(SortOrder&) { return false; }  // placeholder until the forms land

}  // namespace vornis
