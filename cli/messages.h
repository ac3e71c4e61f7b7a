#pragma once
// What the command line writes for people: the usage, the version, and the error lines.

#include <string_view>

#include "common/path_open.h"
#include "db/database.h"

namespace vornis {

constexpr std::string_view ProgramName = "vornis";
constexpr std::string_view VersionText =
    "vornis 2.05\n"
    "Copyright (c) 2026 the Vornis developers, under the MIT (Expat) licence.\n";

// "vornis: NAME: reason" on standard error; the name goes through PrintableName.
void PrintFileError(std::string_view name, std::string_view reason);

// Why a name is not followed: ForeignLinkReason, common/path_open.h.
// "vornis: FILE:LINE: reason" (or "vornis: FILE: reason" without a line) on standard error;
// the name and the reason, which may quote the database, go through PrintableName.
void PrintDatabaseError(const DatabaseError& error);
// "vornis: message" on standard error.
void PrintError(std::string_view message);

// Before anything is written: standard output, when it is no terminal, goes out in large
// writes (a listing of thousands of records is megabytes). A terminal keeps its lines.
void BufferBulkOutput();

// Flushes standard output. False, after a line on standard error unless the reader has gone
// away, when what was written did not all arrive.
bool FinishOutput();

}  // namespace vornis
