#pragma once
// `vornis info [--json] FILE...`

#include <string>
#include <vector>

namespace vornis {

// Reports on every file in turn; the exit status: 0 when each was an image, else 1.
int RunInfo(const std::vector<std::string>& files, bool json);

}  // namespace vornis
