#include "browser/listed_entry.h"

#include <sys/stat.h>

#include <cerrno>

#include "browser/dos_stamp.h"
#include "common/file_identity.h"
#include "forms/message_box.h"
#include "ui/display_name.h"
#include "ui/keyboard_input.h"
#include "ui/text_fit.h"

namespace vornis {
namespace {

// The box's lines are at most this wide, a longer name keeping its beginning and its end.
constexpr std::size_t LineRoom = 74;
constexpr std::u32string_view ReadAgain = U" (Ctrl+R reads the folder again) ";

// What an entry is, as the listing's attribute bits tell it.
enum class Kind { Directory, File, Other };
Kind KindListed(std::uint8_t attr) {
  if ((attr & AttrDirectory) != 0) return Kind::Directory;
  return (attr & AttrArchive) != 0 ? Kind::File : Kind::Other;
}

}  // namespace

EntryNow LookAgain(const FileEntry& listed) {
  if (listed.Name == ".." || IsNoFilesPlaceholder(listed)) return EntryNow::AsListed;
  struct stat st {};
  if (::stat(listed.Name.c_str(), &st) != 0) {
    // Only a name that leads nowhere is gone; a fault of looking is the command's to meet.
    if (errno != ENOENT && errno != ENOTDIR) return EntryNow::AsListed;
    if (::lstat(listed.Name.c_str(), &st) != 0) return EntryNow::Gone;
    // A link that leads nowhere: as listed if it led nowhere then, when no file was seen.
    return listed.Device == 0 && listed.Inode == 0 ? EntryNow::AsListed : EntryNow::Changed;
  }
  // An entry never looked at has nothing to compare. Only a file's size and time count: a
  // directory's change with what it holds, and other kinds are listed without a size.
  if (listed.Device == 0 && listed.Inode == 0) return EntryNow::AsListed;
  const Kind was = KindListed(listed.Attr);
  const Kind is = S_ISDIR(st.st_mode)   ? Kind::Directory
                  : S_ISREG(st.st_mode) ? Kind::File
                                        : Kind::Other;
  if (was != is || listed.Device != FoldDevice(st.st_dev) ||
      listed.Inode != static_cast<std::uint64_t>(st.st_ino))
    return EntryNow::Changed;
  if (is != Kind::File) return EntryNow::AsListed;
  if (listed.Size != static_cast<std::int64_t>(st.st_size) ||
      listed.Time != PackDosTime(st.st_mtim.tv_sec))
    return EntryNow::Changed;
  return EntryNow::AsListed;
}

void ShowNotAsListed(const FileEntry& listed, EntryNow now) {
  const std::u32string what =
      std::u32string(now == EntryNow::Gone ? U" is no longer there"
                                           : U" changed since it was listed") +
      std::u32string(ReadAgain);
  const std::u32string name = DisplayName(listed.Name);
  MessageBox box(FrameStyle::Single,
                 std::u32string(now == EntryNow::Gone ? U" File Gone: " : U" File Changed: "));
  box.AddLine(std::u32string());
  // One line where it fits; a long name gets a line of its own.
  if (name.size() + what.size() + 1 <= LineRoom) {
    box.AddLine(U" " + name + what);
  } else {
    box.AddLine(U" " + ShortenMiddle(name, LineRoom - 2) + U" ");
    box.AddLine(what);
  }
  box.AddLine(std::u32string());
  box.Run();
  KeyboardInput::FlushKeys();
}

bool StillAsListed(const FileEntry& listed) {
  const EntryNow now = LookAgain(listed);
  if (now == EntryNow::AsListed) return true;
  ShowNotAsListed(listed, now);
  return false;
}

}  // namespace vornis
