#pragma once
// Where the databases come from and reading them, once a run and only when a result needs them.
//
// Every --dat PATH (a file, or a folder whose files are each read) in the order given; without
// one, the files of the default folder ($XDG_DATA_HOME/vornis/dat/, ~/.local/share/vornis/dat/
// when that is unset) and then, where installed, the MAME Super NES software lists; with
// --no-dat, none.

#include <string>
#include <utility>
#include <vector>

#include "db/database.h"
#include "db/match.h"

namespace vornis {

struct DatabaseOptions {
  bool None = false;               // --no-dat
  std::vector<std::string> Paths;  // every --dat, in order
};

// Where Debian's mame-data puts the software lists; the Super NES ones are snes*.xml.
constexpr const char* SoftwareListFolder = "/usr/share/games/mame/hash";

// The default folder for these environment values (either may be null): empty when neither
// gives an absolute path.
std::string DefaultDatabaseFolder(const char* xdgDataHome, const char* home);

// The files the options stand for, in the order they are used; a folder that cannot be listed
// is told in errors. Hidden files and subfolders of a folder are passed over.
std::vector<std::string> DatabaseFiles(const DatabaseOptions& options,
                                       std::vector<DatabaseError>& errors);

// The index file for this run's environment ($XDG_CACHE_HOME, $HOME).
std::string DefaultIndexPath();

class DatabaseSet {
 public:
  explicit DatabaseSet(DatabaseOptions options = {}) : options_(std::move(options)) {}

  // Reads every database the first time it is called; the same ones after.
  const std::vector<Database>& Databases();
  // What the databases match by, without their names: from the index of database numbers
  // (db/database_index.h) for every file it holds unchanged, the others read whole (and then
  // kept for Databases()). Enough to plan the hashes and to tell whether an image matches.
  const std::vector<Database>& Numbers();
  // The image's match: the databases read whole only when their numbers say there is one.
  std::optional<DatabaseMatch> Match(const ImageHashes& hashes);
  // Whether the options name any database file at all (the folders listed, nothing read).
  bool AnyFiles() const;
  // Where the index is kept; empty: none (the tests' sets, a home without a cache folder).
  void UseIndex(std::string path) { indexPath_ = std::move(path); }
  // Whether any database was read (the first call to Databases() has been made).
  bool Loaded() const { return loaded_; }
  // The faults found in reading that have not been taken yet, and the notes (entries passed
  // over, a header-skipper file of a header not known here), which fail nothing.
  std::vector<DatabaseError> TakeErrors() { return std::exchange(errors_, {}); }
  // Whether any database could not be read in this run.
  bool HadErrors() const { return !all_.empty(); }
  // Every fault found in reading, taken or not; no note.
  const std::vector<DatabaseError>& Errors() const { return all_; }

 private:
  // One file of the databases, as it was read or found in the index.
  struct Source {
    std::string Path;
    bool Indexed = false;        // its numbers came from the index
    std::vector<Database> Full;  // read whole (kept until Databases() takes them)
  };
  void TellSkipped(Database& db);
  void FindSources();

  DatabaseOptions options_;
  std::string indexPath_ = DefaultIndexPath();
  bool loaded_ = false, numbered_ = false;
  std::vector<Source> sources_;
  std::vector<Database> numbers_;
  std::vector<Database> databases_;
  std::vector<DatabaseError> errors_;
  std::vector<DatabaseError> all_;
};

}  // namespace vornis
