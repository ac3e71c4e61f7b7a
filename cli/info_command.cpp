#include "cli/info_command.h"

#include <cstdio>

#include "cli/file_report.h"
#include "cli/file_walk.h"
#include "cli/info_json.h"
#include "cli/info_text.h"
#include "cli/messages.h"
#include "cli/printable.h"

namespace vornis {

int RunInfo(const std::vector<std::string>& files, const InfoOptions& options,
            DatabaseSet& databases) {
  const bool json = options.Json;
  int status = 0;
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  bool first = true;
  const auto reportOn = [&](const WalkedFile& file) {
    FileReport report;
    if (file.Error.empty()) {
      report = ReportOn(file.Path, &databases);
      for (const DatabaseError& error : databases.TakeErrors()) PrintDatabaseError(error);
      if (!file.Named && report.Kind == FileKind::NotAnImage) return;
    } else {
      report.Given = file.Path;
      report.Error = file.Error;
    }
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
      PrintFileError(file.Path, report.Error);
      status = 1;
    }
  };
  WalkFiles(files, WalkOptions{options.Recursive, {}}, reportOn);
  if (json) {
    // Names are made valid UTF-8 before they go in, so nothing here can fail to encode.
    const std::string text = JsonWithoutControls(array.dump(2)) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (databases.HadErrors()) status = 1;
  if (!FinishOutput()) status = 1;
  return status;
}

}  // namespace vornis
