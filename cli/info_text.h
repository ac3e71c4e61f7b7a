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

// Every line `info` prints for the file; none for a file that could not be read.
std::vector<std::string> InfoText(const FileReport& report);

}  // namespace vornis
