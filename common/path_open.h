#pragma once
// The one way a path from outside is opened: a name the user gave, or one found in a folder the
// user named. The path is walked one part at a time, each folder and the file at its end opened
// relative to the descriptor of the folder before it, and every symbolic link met on the way is
// judged before it is followed (LinkIsForeign). The caller gets a descriptor and does everything
// afterwards through it: a name swapped for a link during or after the walk changes nothing.
//
// Where no part of the path is a link, the kernel walks it in one call that refuses links
// (openat2 with RESOLVE_NO_SYMLINKS); only a path that holds a link is walked part by part.

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "common/posix_io.h"

namespace vornis {

enum class OpenAs : std::uint8_t {
  // A regular file, for reading: never waiting on it, never as a controlling terminal. What is
  // not a regular file is only looked at (O_PATH), never opened: opening and closing a FIFO
  // kills the process writing into it, and opening a device can act on it.
  Reading,
  // A folder: open for reading its names where the user may, else only looked at (O_PATH),
  // which still serves as the folder new files are made in.
  Folder,
  // Whatever the path leads to, only looked at (O_PATH): what it is and which file.
  Looking,
};

struct OpenedPath {
  // Reading: open for reading when Stat is a regular file, else O_PATH. Folder: a directory.
  // Looking: O_PATH.
  UniqueFd Fd;
  struct stat Stat {};  // of Fd; with AtOpen, what was found and could not be opened
  // 0 when Fd is set. Otherwise the system's error; EACCES for a foreign link.
  int Errno = 0;
  // Refused: a link on the way is another user's, in another user's folder (LinkIsForeign).
  bool ForeignLink = false;
  // The error came from opening what the path leads to, once found (a file the user may not
  // read), not from finding it.
  bool AtOpen = false;

  explicit operator bool() const { return Errno == 0; }
  bool IsRegular() const { return Errno == 0 && S_ISREG(Stat.st_mode); }
  // Reading: open for reading (a regular file at least minSize bytes long).
  bool IsOpenForReading() const { return Fd && IsRegular() && !PathOnly; }
  bool PathOnly = false;  // Fd is O_PATH: only looked at
};

// Opens path (relative to atDir, or absolute). A trailing slash asks for a folder. Reading:
// a regular file of fewer than minSize bytes is only looked at, as what is no regular file.
OpenedPath OpenPath(const std::string& path, OpenAs as, int atDir = AT_FDCWD,
                    std::int64_t minSize = 0);

// Why a path was refused, in the words the commands print.
inline constexpr const char* ForeignLinkReason =
    "a symbolic link of another user's in another user's folder; not followed";
// A failed open in words: the refusal above, or the system's text for the error.
std::string OpenErrorText(const OpenedPath& opened);

// The rule for every link on the way: a link the user (the effective user) does not own, lying
// in a folder the user does not own, could lead anywhere that user chose, and is not followed.
// A link of root's in a folder of root's is the system's own, and is.
bool LinkIsForeign(const struct stat& link, const struct stat& folder);

}  // namespace vornis
