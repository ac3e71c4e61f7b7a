#pragma once
// Whether a row of the screen moved left by one cell, as the title scroll moves row 1 on every
// tick. Pure, so the rule is tested without a terminal; the session then sends the move as the
// terminal's delete-character and the one new cell, instead of the whole row.

#include <span>

#include "terminal/cell_style.h"

namespace vornis {

// True when after is before moved left by one cell with one new cell at the end: cells 2 to the
// last of before are cells 1 to the last but one of after. Every cell of both rows must be one
// column wide (a wide character does not move by one cell) and the new cell printable ASCII, so it
// is sent as its own byte; an unchanged row is no move.
bool MovedLeftByOne(std::span<const ShownCell> before, std::span<const ShownCell> after);

}  // namespace vornis
