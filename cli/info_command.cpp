#include "cli/info_command.h"

#include <cstdio>

#include "cli/file_report.h"
#include "cli/info_json.h"
#include "cli/info_text.h"
#include "cli/messages.h"

namespace vornis {

int RunInfo(const std::vector<std::string>& files, bool json) {
  int status = 0;
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  bool first = true;
  for (const std::string& name : files) {
    const FileReport report = ReportOn(name);
    if (json) {
      array.push_back(InfoJson(report));
    } else if (const std::vector<std::string> lines = InfoText(report); !lines.empty()) {
      if (!first) std::fputc('\n', stdout);
      first = false;
      for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
      }
    }
    if (report.Kind != FileKind::Image) {
      PrintFileError(name, report.Error);
      status = 1;
    }
  }
  if (json) {
    // Names are made valid UTF-8 before they go in, so nothing here can fail to encode.
    const std::string text = array.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (!FinishOutput()) status = 1;
  return status;
}

}  // namespace vornis
