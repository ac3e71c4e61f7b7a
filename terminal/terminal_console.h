#pragma once
// The terminal console on ncursesw.

#include <memory>
#include <string>

#include "ui/console.h"

namespace vornis {

// Starts the terminal (alternate screen, keypad on, echo off) and installs the signal handlers;
// the terminal is given back when the console goes. Null when no terminal can be had, with the
// reason in error. With mouse, the terminal reports clicks and the wheel.
std::unique_ptr<Console> OpenTerminalConsole(std::string& error, bool mouse = true);

}  // namespace vornis
