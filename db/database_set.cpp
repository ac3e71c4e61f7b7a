#include "db/database_set.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "db/read_database.h"

namespace vornis {
namespace {

// The folder's files, by name; false when it is not a folder or cannot be read.
bool FolderFiles(const std::string& folder, std::vector<std::string>& files, int& error) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    error = errno;
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  for (const std::string& name : names) {
    struct stat st {};
    const std::string path = prefix + name;
    // Subfolders, FIFOs, sockets and devices are passed over, never opened: opening and
    // closing a FIFO kills the process writing into it. A name that cannot be looked at is
    // kept, to be told with its reason.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) continue;
    files.push_back(path);
  }
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DefaultDatabaseFolder(const char* xdgDataHome, const char* home) {
  // A relative XDG_DATA_HOME is to be ignored, as an unset one.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/')
    return std::string(xdgDataHome) + "/vornis/dat/";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/vornis/dat/";
  return {};
}

std::vector<std::string> DatabaseFiles(const DatabaseOptions& options,
                                       std::vector<DatabaseError>& errors) {
  std::vector<std::string> files;
  if (options.None) return files;
  if (!options.Paths.empty()) {
    for (const std::string& path : options.Paths) {
      int error = 0;
      if (!IsFolder(path))
        files.push_back(path);  // read, or refused with its reason, as a file
      else if (!FolderFiles(path, files, error))
        errors.push_back(DatabaseError{path, 0, std::strerror(error)});
    }
    return files;
  }
  int error = 0;
  const std::string folder =
      DefaultDatabaseFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder.empty() && !FolderFiles(folder, files, error) && error != ENOENT)
    errors.push_back(DatabaseError{folder, 0, std::strerror(error)});
  std::vector<std::string> lists;
  if (FolderFiles(SoftwareListFolder, lists, error))
    for (const std::string& path : lists) {
      const std::string name = path.substr(path.find_last_of('/') + 1);
      if (name.starts_with("snes") && name.ends_with(".xml")) files.push_back(path);
    }
  return files;
}

const std::vector<Database>& DatabaseSet::Databases() {
  if (loaded_) return databases_;
  loaded_ = true;
  for (const std::string& path : DatabaseFiles(options_, errors_)) {
    for (Database& db : ReadDatabases(path, errors_)) {
      // The entries passed over are told, and the rest of the database is used.
      for (DatabaseError& skipped : db.Skipped) errors_.push_back(std::move(skipped));
      if (db.SkippedCount > MaxSkippedKept)
        errors_.push_back(DatabaseError{
            db.Path, 0,
            std::to_string(db.SkippedCount - MaxSkippedKept) + " more entries passed over", true});
      db.Skipped.clear();
      databases_.push_back(std::move(db));
    }
  }
  for (const DatabaseError& error : errors_)
    if (!error.Note) all_.push_back(error);
  return databases_;
}

}  // namespace vornis
