#pragma once
// Signals while a command runs: no terminal to give back, but a copy in progress must not
// outlive the program.

namespace vornis {

// As the full-screen program, except that Ctrl+C (SIGINT) ends a command like any other ending
// signal, with 128 + the signal and no "^C" in its output, as scripts expect of a command.
void InstallCommandSignalHandlers();

}  // namespace vornis
