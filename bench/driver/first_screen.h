#pragma once
// When a program's first screen of a benchmark directory is complete, for Vornis and for the
// reference file manager alike: every row the screen will hold is drawn, not just its first name.

#include <string>

#include "tests/e2e/harness/pty_session.h"

namespace vornis::bench {

// Vornis: the status line, the last name of the list's first page (row 20, list position 89,
// ".." being 0) and the message line naming "..", the entry highlighted at the start.
bool VornisFirstScreen(const e2e::TerminalScreen& screen);

// Vornis on a directory of long names, whose first page the driver does not work out: the
// status line, the message line naming "..", and the last list row holding a name.
bool VornisFirstScreenOfAny(const e2e::TerminalScreen& screen);

// nnn on a terminal of 25 rows: the status row counts "1/COUNT" and the last list row shows
// the 21st name.
bool NnnFirstScreen(const e2e::TerminalScreen& screen, int count);

// nnn on a directory of long names: the status row counts "1/COUNT" and the last list row
// holds a name.
bool NnnFirstScreenOfAny(const e2e::TerminalScreen& screen, int count);

// nnn with the highlight on list position `index` (from 0): the status row starts with index+1.
bool NnnAt(const e2e::TerminalScreen& screen, int index, int count);

}  // namespace vornis::bench
