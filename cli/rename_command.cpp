#include "cli/rename_command.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "cli/file_report.h"
#include "cli/file_walk.h"
#include "cli/matched_name.h"
#include "cli/messages.h"
#include "cli/printable.h"

namespace vornis {
namespace {

// Renames from to to unless to exists, atomically. Where the file system cannot refuse for us,
// a hard link does it (it fails on an existing name) and the old name goes after; where even
// that cannot be had, nothing is done rather than risk the other file. 0 or an errno.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());  // the link only: the file keeps its old name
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

// One file; false when it was not renamed (and said why). A file found in a folder that is no
// image is passed over.
bool RenameOne(const std::string& name, bool named, bool dryRun, DatabaseSet& databases,
               std::set<std::string>& planned) {
  const FileReport report = ReportOn(name, &databases);
  for (const DatabaseError& error : databases.TakeErrors()) PrintDatabaseError(error);
  if (!named && report.Kind == FileKind::NotAnImage) return true;
  if (report.Kind != FileKind::Image) {
    PrintFileError(name, report.Error);
    return false;
  }
  if (!report.Match) {
    PrintFileError(name, "no match in the databases");
    return false;
  }
  const std::string& matched = report.Match->Name;
  if (const std::string why = RefusedNameReason(matched); !why.empty()) {
    PrintFileError(
        name, "not renamed: the database's name " + PrintableName(matched) + " is refused: " + why);
    return false;
  }
  const std::string newName = matched + std::string(ExtensionOf(name));
  if (const std::string why = RefusedNameReason(newName); !why.empty()) {
    PrintFileError(name, "not renamed: " + PrintableName(newName) + " is refused: " + why);
    return false;
  }
  const std::string target = FolderOf(name) + newName;
  if (newName == LastOf(name)) {
    const std::string line = PrintableName(name) + ": already so named\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return true;
  }
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 || planned.count(target) != 0) {
    PrintFileError(name, "not renamed: " + PrintableName(target) + " already exists");
    return false;
  }
  if (dryRun) {
    planned.insert(target);
    PrintRenamed(name, target);
    return true;
  }
  // The name must still lead to the file that was read.
  if (::stat(name.c_str(), &st) != 0 || IdentityOf(st) != report.Info.Identity) {
    PrintFileError(name, "not renamed: it changed while it was read");
    return false;
  }
  if (const int error = RenameNoReplace(name, target); error != 0) {
    PrintFileError(name, "not renamed: " + PrintableName(target) + ": " +
                             (error == EEXIST ? "already exists" : std::strerror(error)));
    return false;
  }
  PrintRenamed(name, target);
  return true;
}

}  // namespace

int RunRename(const std::vector<std::string>& files, bool dryRun, bool recursive,
              DatabaseSet& databases) {
  int status = 0;
  std::set<std::string> planned;
  WalkFiles(files, WalkOptions{recursive, {}}, [&](const WalkedFile& file) {
    if (!file.Error.empty()) {
      PrintFileError(file.Path, file.Error);
      status = 1;
    } else if (!RenameOne(file.Path, file.Named, dryRun, databases, planned)) {
      status = 1;
    }
  });
  if (databases.HadErrors()) status = 1;
  if (!FinishOutput()) status = 1;
  return status;
}

}  // namespace vornis
