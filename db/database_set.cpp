#include "db/database_set.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "db/database_index.h"
#include "db/read_database.h"

namespace vornis {
namespace {

// The files an index keeps the numbers of: those of this run and of the runs before it.
constexpr std::size_t MaxIndexedFiles = 64;

// The folder's files, by name (only those wanted, when given: each name is looked at only when
// it is); false when it is not a folder or cannot be read.
bool FolderFiles(const std::string& folder, std::vector<std::string>& files, int& error,
                 bool (*wanted)(std::string_view name) = nullptr) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    error = errno;
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.' || (wanted != nullptr && !wanted(e->d_name))) continue;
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
  // The lists' folder holds some 700 lists of other systems: their names are never looked at.
  FolderFiles(SoftwareListFolder, files, error, [](std::string_view name) {
    return name.starts_with("snes") && name.ends_with(".xml");
  });
  return files;
}

bool DatabaseSet::AnyFiles() const {
  std::vector<DatabaseError> ignored;
  return !DatabaseFiles(options_, ignored).empty();
}

std::string DefaultIndexPath() {
  return DatabaseIndexPath(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

void DatabaseSet::TellSkipped(Database& db) {
  // The entries passed over are told, and the rest of the database is used.
  for (DatabaseError& skipped : db.Skipped) errors_.push_back(std::move(skipped));
  if (db.SkippedCount > MaxSkippedKept)
    errors_.push_back(DatabaseError{
        db.Path, 0, std::to_string(db.SkippedCount - MaxSkippedKept) + " more entries passed over",
        true});
  db.Skipped.clear();
}

const std::vector<Database>& DatabaseSet::Numbers() {
  if (loaded_) return databases_;
  if (numbered_) return numbers_;
  numbered_ = true;
  const std::vector<std::string> files = DatabaseFiles(options_, errors_);
  // No file, no index to read (--no-dat, an empty folder).
  std::vector<IndexEntry> index =
      files.empty() ? std::vector<IndexEntry>{} : LoadDatabaseIndex(indexPath_);
  std::vector<IndexEntry> fresh;
  bool changed = false;
  for (const std::string& path : files) {
    Source source{path, false, {}};
    struct stat st {};
    const bool looked = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const IndexKey key = looked ? IndexKeyOf(st) : IndexKey{};
    const auto known = std::find_if(index.begin(), index.end(),
                                    [&](const IndexEntry& e) { return looked && e.Key == key; });
    if (known != index.end()) {
      source.Indexed = true;
      for (Database db : known->Numbers) {
        db.Path = path + db.Path;
        for (DatabaseError& note : db.Skipped) note.Path = path + note.Path;
        TellSkipped(db);
        numbers_.push_back(std::move(db));
      }
      fresh.push_back(std::move(*known));
      index.erase(known);
    } else {
      const std::size_t before = errors_.size();
      source.Full = ReadDatabases(path, errors_);
      IndexEntry entry{key, {}};
      for (Database& db : source.Full) {
        entry.Numbers.push_back(NumbersOf(db, path));
        TellSkipped(db);
        numbers_.push_back(NumbersOf(db, path));
        numbers_.back().Path = db.Path;
        numbers_.back().Skipped.clear();
      }
      // Only a file read without a fault is kept: one that could not be read is read (and
      // told) again next time.
      bool fault = false;
      for (std::size_t i = before; i < errors_.size(); ++i) fault = fault || !errors_[i].Note;
      if (looked && !fault) {
        fresh.push_back(std::move(entry));
        changed = true;
      }
    }
    sources_.push_back(std::move(source));
  }
  for (const DatabaseError& error : errors_)
    if (!error.Note) all_.push_back(error);
  if (changed) {
    // The files of this run first, then those of earlier runs, up to a bound.
    for (IndexEntry& e : index)
      if (fresh.size() < MaxIndexedFiles) fresh.push_back(std::move(e));
    SaveDatabaseIndex(indexPath_, fresh);
  }
  return numbers_;
}

std::optional<DatabaseMatch> DatabaseSet::Match(const ImageHashes& hashes) {
  if (!MayMatchBySize(Numbers(), hashes)) return std::nullopt;
  return MatchImage(Databases(), hashes);
}

const std::vector<Database>& DatabaseSet::Databases() {
  if (loaded_) return databases_;
  loaded_ = true;
  if (!numbered_) {
    for (const std::string& path : DatabaseFiles(options_, errors_))
      for (Database& db : ReadDatabases(path, errors_)) {
        TellSkipped(db);
        databases_.push_back(std::move(db));
      }
    for (const DatabaseError& error : errors_)
      if (!error.Note) all_.push_back(error);
    return databases_;
  }
  // After the numbers: the files they came from the index for are read now, their notes told
  // already; the others were read then.
  for (Source& source : sources_) {
    if (source.Indexed) {
      std::vector<DatabaseError> faults;
      source.Full = ReadDatabases(source.Path, faults);
      for (DatabaseError& fault : faults)
        if (!fault.Note) {
          all_.push_back(fault);
          errors_.push_back(std::move(fault));
        }
    }
    for (Database& db : source.Full) {
      db.Skipped.clear();
      databases_.push_back(std::move(db));
    }
    source.Full.clear();
  }
  return databases_;
}

}  // namespace vornis
