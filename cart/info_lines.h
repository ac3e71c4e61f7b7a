#pragma once
// The texts of the information window, as lines of its interior: the window writes them, the
// command line prints them, so the two can never tell a file apart differently.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cart/cart_info.h"
#include "common/file_entry.h"

namespace vornis {

// One text of the window, written at (Column, Row) of its interior. Label and Value are code
// page 437, except the value of the file-name line, which is the name's own bytes and shows
// the way every file name does, and the value of the ROM-name line, which shows as
// RomNameGlyphs.
struct InfoLine {
  int Row = 0;
  int Column = 1;
  std::string Label;
  std::string Value;
  bool ValueIsFileName = false;
  bool ValueIsRomName = false;

  friend bool operator==(const InfoLine&, const InfoLine&) = default;
};

// The file's name and size: what the window shows before it probes.
std::vector<InfoLine> InfoNameLines(const FileEntry& entry);
// What the window shows after the probe: the format alone when isImage is false, else every
// field of info, the split mark, the type and the RAM line.
std::vector<InfoLine> InfoProbeLines(const FileEntry& entry, bool isImage,
                                     const CartInfoRecord& info);

// The glyphs of a ROM name, one cell a byte: bytes 0xA1..0xDF are JIS X 0201 halfwidth
// katakana (U+FF61..U+FF9F), as cartridges write Japanese titles; every other byte shows its
// code page 437 glyph.
char32_t RomNameGlyph(std::uint8_t byte);
std::u32string RomNameGlyphs(std::string_view name);

// The file holds only a part of the image its header states (IsSplitFile): the mark after the
// ROM size.
bool ShowsSplitMark(const FileEntry& entry, const CartInfoRecord& info);

}  // namespace vornis
