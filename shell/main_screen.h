#pragma once
// The main screen and the command loop.

namespace vornis {

// Runs the program from start-up to the end of the command loop; returns the exit code.
int RunProgram();

}  // namespace vornis
