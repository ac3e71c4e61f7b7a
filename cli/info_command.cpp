#include "cli/info_command.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "cli/archive_reports.h"
#include "cli/command_options.h"
#include "cli/command_signals.h"
#include "cli/database_options.h"
#include "cli/exit_status.h"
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
  JsonRecordsOut records;
  bool first = true;
  const auto report = [&](const FileReport& r, bool named) {
    if (!named && r.Kind == FileKind::NotAnImage && !r.Identified()) return;
    if (json) {
      records.Add(r);
    } else if (const std::vector<std::string> lines = InfoText(r); !lines.empty()) {
      if (!first) std::fputc('\n', stdout);
      first = false;
      for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
      }
    }
    if (!r.Identified() && !r.Tolerated) {
      PrintFileError(r.Given, r.Error);
      status = 1;
    }
  };
  const auto reportOn = [&](const WalkedFile& file) {
    if (!file.Error.empty()) {
      FileReport failed;
      failed.Given = file.Path;
      failed.Error = file.Error;
      report(failed, file.Named);
      return;
    }
    // A file, or each member of an archive, told as soon as it is read; a database read for
    // it the first time tells its faults before it.
    ReportEach(file.Path, &databases, file.Stat ? &*file.Stat : nullptr,
               [&](const FileReport& each) {
                 for (const DatabaseError& error : databases.TakeErrors())
                   PrintDatabaseError(error);
                 report(each, file.Named);
               });
    for (const DatabaseError& error : databases.TakeErrors()) PrintDatabaseError(error);
  };
  WalkFiles(files, WalkOptions{options.Recursive, {}}, reportOn);
  // Names are made valid UTF-8 before they go in, so no record can fail to encode.
  if (json) records.Finish();
  if (databases.HadErrors()) status = 1;
  if (!FinishOutput()) status = 1;
  return status;
}

int RunInfoCommand(const CommandArgs& args) {
  std::optional<DatabaseOptions> databases = DatabaseOptionsOf(args);
  if (!databases) return ExitUsage;
  const InfoOptions options{.Json = args.Has(JsonOption), .Recursive = args.Has(RecursiveOption)};
  BufferBulkOutput();
  InstallCommandSignalHandlers();
  DatabaseSet set(std::move(*databases));
  return RunInfo(args.Operands(), options, set);
}

}  // namespace vornis
