#pragma once
// What the scenarios read off the terminal: the program's 80 x 25 screen (placed at an origin
// when the terminal is larger), its list of names, the highlight, snapshots to compare.

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"

namespace vornis::e2e {

using test::TempDir;

inline const std::string StatusLineText = "S)ort Files / ENTER = View Info / C)onvert / ESC = Quit";
inline const std::string Caption = " Vornis - Version 2.05";

// The program's screen starts at column X + 1, row Y + 1 of the terminal.
struct Origin {
  int X = 0;
  int Y = 0;
};

// The program in the fixture directory, in an 80 x 25 xterm.
SessionOptions VornisIn(const TempDir& dir);

// Cells at the program's own positions.
std::string TextAt(const TerminalScreen& t, int col, int row, int len, Origin o = {});
TermCell CellAt(const TerminalScreen& t, int col, int row, Origin o = {});
// The DOS attribute of every cell of the run, or -1 when they differ or one has none.
int RunAttr(const TerminalScreen& t, int col, int row, int len, Origin o = {});

// The main screen as it stands after start-up: status line, frame, background in row 25.
bool MainScreenShown(const TerminalScreen& t, Origin o = {});

// The labels (names as the list shows them, "../" for the parent) found in the list, in
// reading order. A label counts where it stands alone in a name column.
std::vector<std::string> ListedOrder(const TerminalScreen& t,
                                     const std::vector<std::string>& labels);
// The one listed label drawn unlike the others: the highlight. Empty when none stands out.
std::string Highlighted(const TerminalScreen& t, const std::vector<std::string>& labels);
// Waits for the marquee's next step. The program writes row 1 after whatever it drew before, so
// that is then on the terminal whole, not cut where the terminal's buffer happened to end.
// False when row 1 stands still (the checks that follow then show what is wrong).
bool Settle(PtySession& s, Origin o = {});
// Waits for the main screen centred in a terminal of 120 x 40 (its row depends on whether the
// terminal rounds the spare rows up or down); the origin it stands at, or nothing.
std::optional<Origin> WaitForCentredIn120x40(PtySession& s);
// Moves the highlight to label with Right, as a user would, and settles; false when it never
// gets there.
bool Select(PtySession& s, const std::string& label, const std::vector<std::string>& labels);

// Characters, colours and attributes of rows first to last, to compare whole screens.
std::string Snapshot(const TerminalScreen& t, int first, int last, Origin o = {});
// The glyphs of the program's row 1.
std::u32string TopRow(const TerminalScreen& t, Origin o = {});
// By how many characters after is before turned left (a turn to the right by one is a turn to
// the left by 79); 0 when after is no turn of before.
std::size_t LeftTurn(const std::u32string& before, const std::u32string& after);

}  // namespace vornis::e2e
