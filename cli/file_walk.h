#pragma once
// The files a command works on: each FILE as named and, with -r, every regular file under a
// FILE that is a folder. A folder's names are taken in byte order, its subfolders walked where
// they come; a symbolic link to a folder is not followed (a link to a file is a file), and
// what is neither a file nor a folder (a FIFO, a device, a dangling link) is passed over, as is
// every file in a folder of the kernel's own file systems (/proc, /sys, ...).

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vornis {

inline constexpr std::string_view FolderNeedsRecursion = "is a folder (use -r)";

struct WalkedFile {
  std::string Path;
  bool Named = true;  // a FILE of the command line; false: found in a folder
  // Not empty: nothing to work on here, in words: a folder without -r, a folder that cannot be
  // read. Empty: a file, or a name the command looks at itself (one that does not exist).
  std::string Error;
  // What stat found at the name, when the walk looked (a link followed): the command need not
  // look again. Empty: the command looks itself.
  std::optional<struct stat> Stat;
};

struct WalkOptions {
  bool Recursive = false;
  // A folder the walk leaves out wherever it meets it (where convert writes its copies, so
  // that they are not converted again): device and inode.
  std::optional<std::pair<dev_t, ino_t>> Skip;
  // Without Recursive: a folder named on the command line stands for the files in it, its
  // subfolders passed over, instead of being refused (audit: a collection is a folder).
  bool NamedFolderFiles = false;
};

// Calls visit for each file in order.
void WalkFiles(const std::vector<std::string>& names, const WalkOptions& options,
               const std::function<void(const WalkedFile&)>& visit);

}  // namespace vornis
