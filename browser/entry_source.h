#pragma once
// Where the browser lists entries from when they are not a directory of the file system: the
// inside of an archive, entered like a directory and left by "..". The browser knows nothing
// of archives; the program hands it an opener that tells which files can be entered this way.

#include <functional>
#include <memory>
#include <string>

#include "browser/entry_table.h"
#include "common/file_entry.h"

namespace vornis {

class EntrySource {
 public:
  virtual ~EntrySource() = default;
  // The entries of one folder inside ("" for the top, else its path ending in "/"): ".."
  // first, then the folders, then the files, each in the order the source holds them, every
  // entry already described (size, time, attribute).
  virtual EntryTable List(const std::string& folder) = 0;
  // Why the source could not be read whole, for the message line; empty when it was.
  virtual std::string Fault() const = 0;
};

// The source an entry of the current directory opens, or null when it opens none (it is no
// archive): Enter on it then ends browsing as on any file.
using SourceOpener = std::function<std::shared_ptr<EntrySource>(const FileEntry&)>;

}  // namespace vornis
