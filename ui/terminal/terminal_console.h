#pragma once
// The terminal console on ncursesw.

#include <memory>

#include "ui/console.h"

namespace vornis {

// Starts the terminal (alternate screen, keypad on, echo off), installs the restore hooks and
// signal handlers. Ends the program with a clear message when no terminal can be had.
std::unique_ptr<Console> OpenTerminalConsole();

}  // namespace vornis
