#include "cli/rename_command.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include "cli/archive_reports.h"
#include "cli/batch_summary.h"
#include "cli/command_options.h"
#include "cli/command_signals.h"
#include "cli/database_options.h"
#include "cli/exit_status.h"
#include "cli/file_report.h"
#include "cli/file_walk.h"
#include "cli/matched_name.h"
#include "cli/messages.h"
#include "cli/printable.h"
#include "common/path_open.h"

namespace vornis {
namespace {

// Renames from to to unless to exists, atomically. Where the file system cannot refuse for us,
// a hard link does it (it fails on an existing name) and the old name goes after; where even
// that cannot be had, nothing is done rather than risk the other file. 0 or an errno.
int RenameNoReplace(int dir, const std::string& from, const std::string& to) {
  if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) return errno;
  if (::unlinkat(dir, from.c_str(), 0) != 0) {
    const int error = errno;
    ::unlinkat(dir, to.c_str(), 0);  // the link only: the file keeps its old name
    return error;
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LastOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void PrintRenamed(const std::string& from, const std::string& to) {
  const std::string line = PrintableName(from) + " -> " + PrintableName(to) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// What became of one file: the outcomes of the batch's sum, and two that it does not count.
enum class Renamed { Done, AlreadySo, PassedOver, Failed };

// One file; Failed when it was not renamed (and said why). A file found in a folder that is no
// image is passed over.
// The extension an archive keeps: its last, or its last two for a compressed tar.
std::string ArchiveExtension(const std::string& name) {
  const std::string_view last = ExtensionOf(name);
  const std::string_view rest = std::string_view(name).substr(0, name.size() - last.size());
  if (rest.ends_with(".tar") || rest.ends_with(".TAR"))
    return std::string(rest.substr(rest.size() - 4)) + std::string(last);
  return std::string(last);
}

// The report rename works from: the file's own, or for an archive that holds one file, that
// member's, the archive then named after it. Nothing, with the reason told, for a member named
// ARCHIVE#MEMBER or an archive of several files: archives are not rewritten.
std::optional<FileReport> ReportToRename(const std::string& name, bool named,
                                         DatabaseSet& databases, bool& archive,
                                         FileIdentity& identity, Renamed& outcome) {
  struct stat st {};
  const bool file = ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (file) identity = IdentityOf(st);
  std::vector<FileReport> reports = ReportsOn(name, &databases);
  for (const DatabaseError& error : databases.TakeErrors()) PrintDatabaseError(error);
  outcome = Renamed::Failed;
  if (reports.empty()) {
    PrintFileError(name, "not a cartridge image");
    return std::nullopt;
  }
  archive = file && (reports.size() > 1 || reports.front().Given != name);
  if (!file && reports.front().Kind == FileKind::Image) {
    PrintFileError(name,
                   "not renamed: a member of an archive keeps its name (archives are not "
                   "rewritten); rename the archive");
    return std::nullopt;
  }
  if (archive && reports.size() > 1) {
    if (!named) {
      outcome = Renamed::PassedOver;
      return std::nullopt;
    }
    PrintFileError(name, "not renamed: it holds " + std::to_string(reports.size()) +
                             " files, and only an archive of one is named after its image");
    return std::nullopt;
  }
  if (!archive) identity = reports.front().Info.Identity;
  return std::move(reports.front());
}

Renamed RenameOne(const std::string& name, bool named, bool dryRun, DatabaseSet& databases,
                  std::set<std::string>& planned) {
  bool archive = false;
  FileIdentity identity;
  Renamed refused = Renamed::Failed;
  const std::optional<FileReport> found =
      ReportToRename(name, named, databases, archive, identity, refused);
  if (!found) return refused;
  const FileReport& report = *found;
  // A file that is no image but matched (a prototype, chip firmware) is renamed as an image is.
  if (!named && report.Kind == FileKind::NotAnImage && !report.Identified())
    return Renamed::PassedOver;
  if (!report.Identified() && report.Kind != FileKind::Image) {
    PrintFileError(name, report.Error);
    return Renamed::Failed;
  }
  if (!report.Match) {
    PrintFileError(name, "no match in the databases");
    return Renamed::Failed;
  }
  const std::string& matched = report.Match->Name;
  if (const std::string why = RefusedNameReason(matched); !why.empty()) {
    PrintFileError(
        name, "not renamed: the database's name " + PrintableName(matched) + " is refused: " + why);
    return Renamed::Failed;
  }
  const std::string newName =
      matched + (archive ? ArchiveExtension(name) : std::string(ExtensionOf(name)));
  if (const std::string why = RefusedNameReason(newName); !why.empty()) {
    PrintFileError(name, "not renamed: " + PrintableName(newName) + " is refused: " + why);
    return Renamed::Failed;
  }
  const std::string target = FolderOf(name) + newName;
  if (newName == LastOf(name)) {
    const std::string line = PrintableName(name) + ": already so named\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return Renamed::AlreadySo;
  }
  // The folder is opened once, by the walk that judges every link on the way, and the look
  // and the rename go through it.
  const std::string folderName = FolderOf(name);
  const OpenedPath folder = OpenPath(folderName.empty() ? "." : folderName, OpenAs::Folder);
  if (!folder) {
    PrintFileError(name, "not renamed: " + OpenErrorText(folder));
    return Renamed::Failed;
  }
  const int dir = folder.Fd.Get();
  const std::string last = LastOf(name);
  struct stat st {};
  if (::fstatat(dir, newName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
      planned.count(target) != 0) {
    PrintFileError(name, "not renamed: " + PrintableName(target) + " already exists");
    return Renamed::Failed;
  }
  if (dryRun) {
    planned.insert(target);
    PrintRenamed(name, target);
    return Renamed::Done;
  }
  // The name must still lead to the file that was read, and be no link of another user's.
  const OpenedPath now = OpenPath(last, OpenAs::Looking, dir);
  if (!now || IdentityOf(now.Stat) != identity) {
    PrintFileError(name, "not renamed: it changed while it was read");
    return Renamed::Failed;
  }
  if (const int error = RenameNoReplace(dir, last, newName); error != 0) {
    PrintFileError(name, "not renamed: " + PrintableName(target) + ": " +
                             (error == EEXIST ? "already exists" : std::strerror(error)));
    return Renamed::Failed;
  }
  PrintRenamed(name, target);
  return Renamed::Done;
}

}  // namespace

int RunRename(const std::vector<std::string>& files, bool dryRun, bool recursive,
              DatabaseSet& databases) {
  BatchSummary summary{dryRun ? "would be renamed" : "renamed", "already so named"};
  std::set<std::string> planned;
  WalkFiles(files, WalkOptions{recursive, {}}, [&](const WalkedFile& file) {
    if (!file.Error.empty()) {
      PrintFileError(file.Path, file.Error);
      summary.Fail();
      return;
    }
    switch (RenameOne(file.Path, file.Named, dryRun, databases, planned)) {
      case Renamed::Done:
        summary.Count(0);
        break;
      case Renamed::AlreadySo:
        summary.Count(1);
        break;
      case Renamed::PassedOver:
        break;
      case Renamed::Failed:
        summary.Fail();
        break;
    }
  });
  summary.PrintIfMany();
  if (databases.HadErrors()) summary.FailWhole();
  if (!FinishOutput()) summary.FailWhole();
  return summary.ExitStatus();
}

int RunRenameCommand(const CommandArgs& args) {
  std::optional<DatabaseOptions> databases = DatabaseOptionsOf(args);
  if (!databases) return ExitUsage;
  if (databases->None) return args.UsageError("--no-dat leaves nothing to match against");
  InstallCommandSignalHandlers();
  DatabaseSet set(std::move(*databases));
  return RunRename(args.Operands(), args.Has(DryRunOption), args.Has(RecursiveOption), set);
}

}  // namespace vornis
