#pragma once
// The main screen and the command loop.

#include <string_view>

#include "common/file_entry.h"

namespace vornis {

constexpr std::string_view StatusLine = "S)ort Files / ENTER = View Info / C)onvert / ESC = Quit";
constexpr std::string_view ProgramCaption =
    " Vornis - Version 2.05 (C) 2026 the Vornis developers ";

// The entry under the highlight when browsing last ended.
extern FileEntry CurrentFileEntry;

// Runs the program from start-up to the end of the command loop on the toolkit's console and
// returns the exit code (0 after Esc). The terminal is the caller's to restore.
int RunProgram();

}  // namespace vornis
