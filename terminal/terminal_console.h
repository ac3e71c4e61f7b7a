#pragma once
// The terminal console on ncursesw.

#include <memory>
#include <string>

#include "common/result.h"
#include "ui/console.h"

namespace vornis {

// Starts the terminal (alternate screen, keypad on, echo off) and installs the signal handlers;
// the terminal is given back when the console goes. Failed, with the reason, when no terminal
// can be had. With mouse, the terminal reports clicks and the wheel.
Result<std::unique_ptr<Console>> OpenTerminalConsole(bool mouse = true);

}  // namespace vornis
