#pragma once
// The main screen and the command loop.

#include <optional>
#include <string>
#include <string_view>

#include "common/file_entry.h"
#include "common/program_exit.h"
#include "db/database_set.h"
#include "shell/view_state.h"

namespace vornis {

constexpr std::string_view StatusLine = "S)ort Files / ENTER = View Info / C)onvert / ESC = Quit";
constexpr std::string_view ProgramCaption =
    " Vornis - Version 2.05 (C) 2026 the Vornis developers ";

// The entry under the highlight when browsing last ended.
extern FileEntry CurrentFileEntry;

// Runs the program from start-up to the end of the command loop on the toolkit's console and
// returns how it ended: code 0 after Esc, a file error's report and number, Ctrl-Break's "^C"
// and 255. After anything but Esc nothing more has been drawn. The terminal is the caller's to
// give back before FinishProgram prints the final text.
// F3 matches against databases, read the first time it is pressed on an image; without them,
// against the default ones.
ProgramEnd RunProgram(DatabaseSet& databases);
ProgramEnd RunProgram();

// How the screen starts beyond the design, and where what the user chooses is kept.
struct ScreenStart {
  std::optional<bool> LongNames;  // --view: the view to start in, whatever was kept
  // --size 80x25: the design's screen in the middle of a larger terminal, not filling it.
  bool DesignSize = false;
  ViewState Kept;  // the view and order of the last run
  // Not empty: each view or order the user chooses is written here (WriteViewState), and the
  // last reason it could not be goes to SaveError.
  std::string StatePath;
  std::string* SaveError = nullptr;
};
ProgramEnd RunProgram(DatabaseSet& databases, const ScreenStart& start);

}  // namespace vornis
