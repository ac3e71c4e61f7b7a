#include "cli/info_text.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "cart/cart_features.h"
#include "cart/cart_kind.h"
#include "cart/copier_check.h"
#include "cart/part_set.h"
#include "cli/printable.h"
#include "common/cp437_glyphs.h"
#include "common/utf8.h"

namespace vornis {
namespace {

std::u32string Cp437Cells(std::string_view cp437) {
  std::u32string cells;
  for (const char c : cp437) cells.push_back(Cp437Glyphs[static_cast<std::uint8_t>(c)]);
  return cells;
}

// PrintableName is valid UTF-8 without controls: one cell per code point.
std::u32string NameCells(std::string_view name) {
  std::string text = PrintableName(name);
  std::u32string cells;
  for (std::string_view rest = text; !rest.empty();) {
    const Utf8Decoded d = DecodeUtf8(rest);
    cells.push_back(d.Ch);
    rest.remove_prefix(d.Length);
  }
  return cells;
}

std::string Hex(unsigned value, int digits, bool upper) {
  char text[16];
  std::snprintf(text, sizeof text, upper ? "%0*X" : "%0*x", digits, value);
  return text;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out.empty() ? "none" : out;
}

// What the header says of the board, the region and the maker, in the same manner.
std::vector<std::string> FeatureLines(const CartFeatures& c) {
  const std::string region = Hex(c.RegionCode, 2, true);
  std::vector<std::string> memory;
  if (c.HasRam) memory.push_back("RAM");
  if (c.HasBattery) memory.push_back("battery");
  if (c.HasRtc) memory.push_back("clock");
  std::vector<std::string> lines{
      "       Chips: " + Joined(c.Chips),
      "      Memory: " + (c.KnownType ? Joined(memory) : "unknown type"),
      "      Region: " + (c.RegionName.empty() ? "unknown" : c.RegionName) + " (" + region + ")",
      "       Video: " + (c.Video.empty() ? "unknown" : c.Video),
      "       Speed: " + std::string(c.FastRom ? "FastROM" : "SlowROM"),
  };
  if (c.HasExtendedHeader) {
    lines.push_back("  Maker Code: " + c.MakerCode);
    lines.push_back("   Game Code: " + c.GameCode);
    const std::string notASize = NotASizeText(c.ExpansionRamCode);
    lines.push_back("Expansion RAM: " + (!notASize.empty() ? notASize
                                         : c.ExpansionRamKbit == 0
                                             ? "none"
                                             : std::to_string(c.ExpansionRamKbit) + "Kbit"));
  }
  lines.push_back("    Licensee: " + (c.LicenseeName.empty() ? "unknown" : c.LicenseeName) + " (" +
                  c.LicenseeCode + ")");
  return lines;
}

}  // namespace

std::string MatchText(const std::optional<DatabaseMatch>& match) {
  if (!match) return "not found";
  std::string text = PrintableName(match->Name);
  if (!match->Verified) text += " (CRC-32 only)";
  if (match->NoSize) text += " (the database gives no size)";
  if (match->BadDump) text += " (bad dump)";
  if (!match->Parent.empty()) text += " (clone of " + PrintableName(match->Parent) + ")";
  if (!match->Appended.empty())
    text += " (without the " + match->Appended + " firmware appended to it)";
  return text;
}

std::vector<std::string> WindowRowsAsText(const std::vector<InfoLine>& lines) {
  std::map<int, std::u32string> rows;
  for (const InfoLine& line : lines) {
    std::u32string text = Cp437Cells(line.Label);
    text += line.ValueIsFileName  ? NameCells(line.Value)
            : line.ValueIsRomName ? RomNameGlyphs(line.Value)
                                  : Cp437Cells(line.Value);
    std::u32string& row = rows[line.Row];
    const auto at = static_cast<std::size_t>(std::max(line.Column, 1) - 1);
    if (row.size() < at + text.size()) row.resize(at + text.size(), U' ');
    std::copy(text.begin(), text.end(), row.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::vector<std::string> out;
  for (auto& [row, cells] : rows) {
    while (!cells.empty() && cells.back() == U' ') cells.pop_back();
    std::string text;
    for (const char32_t ch : cells) AppendUtf8(text, ch);
    out.push_back(std::move(text));
  }
  return out;
}

std::vector<std::string> InfoText(const FileReport& r) {
  if (r.Kind == FileKind::Unreadable) return {};
  std::vector<InfoLine> lines = InfoNameLines(r.Entry);
  const std::vector<InfoLine> probed = InfoProbeLines(r.Entry, r.Kind == FileKind::Image, r.Info);
  lines.insert(lines.end(), probed.begin(), probed.end());
  std::vector<std::string> text = WindowRowsAsText(lines);
  if (r.Kind != FileKind::Image) {
    // No image, but hashed whole because a database could hold it.
    if (r.Hashed) {
      text.push_back("       CRC32: " + Hex(r.Facts.Hashes.Image.Crc32, 8, false));
      text.push_back("       SHA-1: " + Sha1Text(r.Facts.Hashes.Image.Sha1));
      if (r.DatabasesRead) text.push_back("    Database: " + MatchText(r.Match));
    }
    return text;
  }

  // Beyond the window, in its manner: a label of 14 characters, then the value.
  const ImageFacts& f = r.Facts;
  text.push_back(std::string("     Mapping: ") + CartMappingName(r.Info.Mapping));
  text.push_back("   Header At: 0x" + Hex(static_cast<unsigned>(r.Info.HeaderOffset), 6, true));
  text.push_back("      Copier: " + CopierLayoutText(r.Info));
  for (const CopierFieldCheck& c : CheckCopierHeader(r.Info, r.Entry.Size))
    text.push_back(c.Label + c.Text());
  if (const std::string set = PartSetText(r.Given); !set.empty())
    text.push_back("        Part: " + PrintableName(set));
  const std::string kind = CartKindText(r.Info.KindCode, r.Info.KindMonth, r.Info.KindDay);
  if (!kind.empty()) {
    text.push_back("        Kind: " + kind);
    // Its checksum follows its own rules, which are not the cartridge's: not claimed.
    text.push_back("    Checksum: not claimed for a " +
                   std::string(CartKindName(static_cast<CartKind>(r.Info.KindCode))));
  } else {
    text.push_back("    Checksum: " + Hex(f.Word(ChecksumAt), 4, true) + " (complement " +
                   Hex(f.Word(ComplementAt), 4, true) + ")" +
                   (f.ChecksumValid
                        ? ", right"
                        : ", wrong: the image sums to " + Hex(f.ComputedChecksum, 4, true)));
  }
  text.push_back("       CRC32: " + Hex(f.Crc32, 8, false));
  text.push_back("       SHA-1: " + Sha1Text(f.Hashes.Image.Sha1));
  if (r.DatabasesRead) text.push_back("    Database: " + MatchText(r.Match));
  if (r.TorrentZip)
    text.push_back(
        std::string("  TorrentZip: ") +
        (*r.TorrentZip ? "the comment holds" : "the comment's CRC-32 is not the directory's"));
  for (std::string& line : FeatureLines(DescribeCart(r.Info))) text.push_back(std::move(line));
  return text;
}

}  // namespace vornis
