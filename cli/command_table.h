#pragma once
// The command table: every command of the program, a row each (command_table.cpp).

#include "cli/command_types.h"

namespace vornis {

// Every row: the full-screen program first, then the commands in the order --help lists them.
CommandTable Commands();

}  // namespace vornis
