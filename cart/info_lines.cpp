#include "cart/info_lines.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "cart/split_file.h"
#include "common/cp437_glyphs.h"

namespace vornis {
namespace {

constexpr int SplitMarkColumn = 22;
constexpr int ValueColumn = 15;
// The size codes' places in the header's first bytes (cart/header_place.h).
constexpr std::size_t RomSizeCodeByte = 0x17;
constexpr std::size_t RamSizeCodeByte = 0x18;

InfoLine Line(int row, std::string label, std::string value) {
  return InfoLine{row, 1, std::move(label), std::move(value), false};
}

std::string Decimal(std::int64_t n) {
  return std::to_string(n);
}

// Exactly four upper-case hexadecimal digits: the maker code is 16 bits.
std::string MakerCode(std::uint16_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(id));
  return text;
}

}  // namespace

char32_t RomNameGlyph(std::uint8_t byte) {
  if (byte >= 0xA1 && byte <= 0xDF) return U'\uFF61' + (byte - 0xA1u);
  return Cp437Glyphs[byte];
}

std::u32string RomNameGlyphs(std::string_view name) {
  std::u32string cells;
  cells.reserve(name.size());
  for (const char c : name) cells.push_back(RomNameGlyph(static_cast<std::uint8_t>(c)));
  return cells;
}

bool ShowsSplitMark(const FileEntry& entry, const CartInfoRecord& info) {
  return IsSplitFile(entry.Size, info);
}

std::vector<InfoLine> InfoNameLines(const FileEntry& entry) {
  return {InfoLine{1, 1, "   File Name: ", entry.Name, true},
          Line(2, "   File Size: ", Decimal(entry.Size) + " bytes")};
}

std::vector<InfoLine> InfoProbeLines(const FileEntry& entry, bool isImage,
                                     const CartInfoRecord& info) {
  std::vector<InfoLine> lines{Line(3, " File Format: ", info.FormatName.str())};
  if (!isImage) return lines;
  // A Satellaview pack or a Sufami Turbo image: its own title, and the file's size.
  const bool otherKind = info.KindCode != 0;
  lines.push_back(InfoLine{
      4, 1, "    ROM Name: ", otherKind ? info.KindTitle.substr(0, 22) : info.RomName.str(), false,
      true});
  lines.push_back(Line(5, "   Version #: ", Decimal(info.Version)));
  lines.push_back(
      Line(6, "    Maker ID: ", info.MakerName.str() + " (" + MakerCode(info.MakerId) + ")"));
  // A code that is no size is shown as the code it is, and says nothing of a split.
  const std::string notASize = NotASizeText(info.HeaderBytes[ExtendedHeaderSize + RomSizeCodeByte]);
  const std::int64_t fileMbit = (entry.Size - info.HeaderSize) / BytesPerMbit;
  const std::string romSize = otherKind          ? Decimal(fileMbit) + "Mbit"
                              : notASize.empty() ? Decimal(info.RomSizeMbit) + "Mbit"
                                                 : notASize;
  lines.push_back(Line(7, "    ROM Size: ", romSize));
  // A size of 1000 Mbit or more reaches column 22: the mark then follows it after one blank
  // instead of covering it.
  if (!otherKind && notASize.empty() && ShowsSplitMark(entry, info)) {
    const int end = ValueColumn + static_cast<int>(romSize.size());
    lines.push_back(
        InfoLine{7, end > SplitMarkColumn ? end + 1 : SplitMarkColumn, "", "(Split file?)", false});
  }
  if (InAcceptedRomTypes(info.RomType))
    lines.push_back(Line(8, "    ROM Type: ", RomTypeNames[info.RomType]));
  else
    lines.push_back(Line(8, "    ROM Type: UNKNOWN!", ""));
  if (info.RomType != 0) {
    const std::string ramCode =
        NotASizeText(info.HeaderBytes[ExtendedHeaderSize + RamSizeCodeByte]);
    lines.push_back(
        Line(9, "    RAM Size: ", ramCode.empty() ? Decimal(info.RamSizeKbit) + "Kbit" : ramCode));
  }
  return lines;
}

}  // namespace vornis
