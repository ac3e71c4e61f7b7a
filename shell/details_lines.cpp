#include "shell/details_lines.h"

#include <cstdio>

#include "cart/cart_features.h"
#include "cart/cart_kind.h"
#include "cart/checksum.h"
#include "cart/copier_check.h"
#include "cart/header_place.h"

namespace vornis {
namespace {

std::uint16_t Word(const CartHeaderBytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[ExtendedHeaderSize + at] |
                                    bytes[ExtendedHeaderSize + at + 1] << 8);
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out.empty() ? "none" : out;
}

std::string Where(const DatabaseError& e) {
  return e.Path + (e.Line > 0 ? ":" + std::to_string(e.Line) : "") + ": " + e.Reason;
}

}  // namespace

std::string HexUpper(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::vector<DetailsRow> DetailsRows(const DetailsFacts& f) {
  const CartHeaderBytes& h = f.Info.HeaderBytes;
  const std::uint16_t stored = Word(h, ChecksumAt), complement = Word(h, ComplementAt);
  const bool agrees = ChecksumAgrees(stored, complement, f.Digest.ComputedChecksum);
  const CartFeatures c = DescribeCart(f.Info);
  std::vector<DetailsRow> rows{
      {"     Mapping: ", CartMappingName(f.Info.Mapping)},
      {"   Header At: ", "0x" + HexUpper(static_cast<unsigned>(f.Info.HeaderOffset), 6)},
      {"    Checksum: ",
       HexUpper(stored, 4) + " (complement " + HexUpper(complement, 4) + ")" +
           (agrees ? ", right" : ", wrong: sums to " + HexUpper(f.Digest.ComputedChecksum, 4))},
      {"       CRC32: ", Crc32Text(f.Digest.Hashes.Image.Crc32)},
      {"       SHA-1: ", Sha1Text(f.Digest.Hashes.Image.Sha1)},
      {"       Chips: ", Joined(c.Chips)},
  };
  if (c.HasExtendedHeader) {
    rows.push_back({"  Maker Code: ", c.MakerCode, true});
    rows.push_back({"   Game Code: ", c.GameCode, true});
  } else {
    rows.push_back({" Ext. Header: ", "none"});
  }
  if (!f.DatabasesRead) {
    rows.push_back({"    Database: ", "none read"});
  } else if (!f.Match) {
    rows.push_back({"    Database: ", "not found"});
  } else {
    const DatabaseMatch& m = *f.Match;
    rows.push_back({"    Database: ", m.Name, true});
    rows.push_back({"        From: ", m.Database, true});
    std::string status =
        m.BadDump    ? "bad dump"
        : m.Verified ? (m.NoSize ? "verified (CRC-32, SHA-1)" : "verified (size, CRC-32, SHA-1)")
                     : "CRC-32 only";
    if (m.BadDump) status += m.Verified ? " (SHA-1 agrees)" : " (CRC-32 only)";
    if (m.NoSize) status += ", no size given";
    if (m.WholeFile) status += ", copier header included";
    if (m.Count > 1) status += ", " + std::to_string(m.Count) + " matches";
    rows.push_back({"      Status: ", status});
    if (!m.Parent.empty()) rows.push_back({"    Clone Of: ", m.Parent, true});
    const std::pair<const char*, const std::string*> known[] = {{"         Set: ", &m.Set},
                                                                {"   Publisher: ", &m.Publisher},
                                                                {"        Year: ", &m.Year},
                                                                {"        Slot: ", &m.Slot}};
    for (const auto& [label, value] : known)
      if (!value->empty()) rows.push_back({label, *value, true});
  }
  if (!f.Errors.empty())
    rows.push_back({"    Not Read: ",
                    (f.Errors.size() > 1 ? std::to_string(f.Errors.size()) + " databases, " : "") +
                        Where(f.Errors[0]),
                    true});
  // A copier header: which copier, and what it says that the image is not.
  if (f.Info.HeaderSize > 0) {
    std::string says;
    for (const CopierFieldCheck& check : CheckCopierHeader(f.Info, f.Info.Identity.Size))
      if (!check.Matches) says += "; " + std::string(check.Field) + " " + check.Text();
    rows.push_back(
        {"      Copier: ", CopierLayoutText(f.Info) + (says.empty() ? ", header agrees" : says)});
  }
  if (!f.PartSet.empty()) rows.push_back({"        Part: ", f.PartSet, true});
  if (const std::string kind = CartKindText(f.Info.KindCode, f.Info.KindMonth, f.Info.KindDay);
      !kind.empty())
    rows.push_back({"        Kind: ", kind + " (its checksum not claimed)"});
  return rows;
}

}  // namespace vornis
