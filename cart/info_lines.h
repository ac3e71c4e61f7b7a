#pragma once
// The texts of the information window, as lines of its interior: the window writes them, the
// command line prints them, so the two can never tell a file apart differently.

#include <string>
#include <vector>

#include "cart/cart_info.h"
#include "common/file_entry.h"

namespace vornis {

// One text of the window, written at (Column, Row) of its interior. Label and Value are code
// page 437, except the value of the file-name line, which is the name's own bytes and shows
// the way every file name does.
struct InfoLine {
  int Row = 0;
  int Column = 1;
  std::string Label;
  std::string Value;
  bool ValueIsFileName = false;

  friend bool operator==(const InfoLine&, const InfoLine&) = default;
};

// The file's name and size: what the window shows before it probes.
std::vector<InfoLine> InfoNameLines(const FileEntry& entry);
// What the window shows after the probe: the format alone when isImage is false, else every
// field of info, the split mark, the type and the RAM line.
std::vector<InfoLine> InfoProbeLines(const FileEntry& entry, bool isImage,
                                     const CartInfoRecord& info);

// The file holds only a part of the image its header states (IsSplitFile): the mark after the
// ROM size.
bool ShowsSplitMark(const FileEntry& entry, const CartInfoRecord& info);

}  // namespace vornis
