#pragma once
// Reading the current directory as the file browser lists it.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "browser/dos_stamp.h"
#include "browser/entry_table.h"

namespace vornis {

struct DirListing {
  // Subdirectories first, then every other entry, each group in the order the file system
  // reports them; Seq numbers the whole list from 1. "." is never listed, ".." always first
  // except at the root of the file system.
  EntryTable Entries;
  // The errno that stopped the reading, 0 when the whole directory was read. Entries keeps
  // whatever had been read before; a directory that cannot be opened at all still lists "..".
  int Error = 0;
};

// Reads the current directory. Only file names are matched against mask ("*" or "*.*" for
// all; otherwise a shell pattern); directories are always listed so the user can move on.
// attrMask works as the DOS search did: hidden, system and directory entries are listed only
// when their bit is in it. Nothing is opened but the directory itself, so a FIFO or a device
// never blocks the reading. The type the directory gives each name decides its group; only
// symbolic links and names of no given type are looked at while reading, every other entry
// when it is first asked for.
DirListing ReadDirectory(std::string_view mask, int attrMask);

// The browser's search path: the full path of the current directory, "/" unless it already
// ends in one, and the mask ("*.*" shows as "*", which every name matches here).
std::string CurrentSearchPath(std::string_view mask);

}  // namespace vornis
