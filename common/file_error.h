#pragma once
// The program's one rule for file errors that no caller handles itself: the terminal is
// restored, "Runtime error NNN at SSSS:OOOO." is written to standard output and the program
// exits with the error number. The screens hand the ending back to main as a ProgramEnd.

#include <cstdint>
#include <string>

#include "common/program_exit.h"

namespace vornis {

// Error numbers as the DOS run time gave them.
constexpr int ErrFileNotFound = 2;
constexpr int ErrPathNotFound = 3;
constexpr int ErrTooManyOpenFiles = 4;
constexpr int ErrAccessDenied = 5;
constexpr int ErrDiskRead = 100;
constexpr int ErrDiskWrite = 101;
constexpr int ErrFileNotOpen = 103;
constexpr int ErrWriteProtected = 150;
constexpr int ErrHardwareFailure = 162;

// Where a failing call sits: the subsystem and a number fixed for each call site.
struct CallSite {
  std::uint16_t Segment;
  std::uint16_t Offset;
};

// Subsystem numbers (the SSSS part of the report).
constexpr std::uint16_t SiteShell = 0x0001;
constexpr std::uint16_t SiteProbe = 0x0002;
constexpr std::uint16_t SiteConverter = 0x0003;
constexpr std::uint16_t SiteToolkit = 0x0004;

// The DOS error number for a system errno value.
int DosErrorFromErrno(int err);

// "Runtime error 002 at 0002:0001.\n"
std::string FormatRuntimeError(int dosError, CallSite site);

// How the program ends on a file error: the report and its number as the exit code.
ProgramEnd FileErrorEnd(int dosError, CallSite site);

}  // namespace vornis
