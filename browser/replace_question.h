#pragma once
// The question before a write from the screen goes onto a name that something already has: a
// box naming it with its size and date, with Replace and Cancel. Cancel has the focus, Esc
// cancels, and only Replace lets the write go ahead. Every command of the screen that writes a
// file (a conversion, a patch, a join) asks it before it writes.

#include <string>

namespace vornis {

enum class ReplaceAnswer {
  NothingThere,  // the name is free: the write may go ahead, but must not replace anything
  Replace,       // the user chose Replace
  Cancel,        // Cancel or Esc: nothing is to be written
};

// path: where the write would go, relative to the current directory. A symbolic link of that
// name counts as itself, as the write would replace the link and not what it leads to. A
// folder of that name is no file to replace: a box says so, and the answer is Cancel.
ReplaceAnswer AskBeforeReplacing(const std::string& path);

}  // namespace vornis
