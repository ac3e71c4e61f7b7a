#pragma once
// `info` as text: for each file the information window's rows as they read on the screen, then
// the facts the window has no room for.

#include <string>
#include <vector>

#include "cart/info_lines.h"
#include "cli/file_report.h"

namespace vornis {

// The rows of the window that hold text, top to bottom, in UTF-8 and without trailing blanks:
// each line placed at its column over the ones before it, as the window writes them. A value
// is never cut at the window's edge, and the file name shows as PrintableName.
std::vector<std::string> WindowRowsAsText(const std::vector<InfoLine>& lines);

// The Database line's value: the matched name (as PrintableName), " (CRC-32 only)" when no
// SHA-1 vouched for it, " (bad dump)" when the database says so; "not found" for no match.
std::string MatchText(const std::optional<DatabaseMatch>& match);

// Every line `info` prints for the file; none for a file that could not be read.
std::vector<std::string> InfoText(const FileReport& report);

}  // namespace vornis
