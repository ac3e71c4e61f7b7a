#include "cli/info_json.h"

#include <cstdio>

#include "cart/cart_features.h"
#include "cart/cart_kind.h"
#include "cart/copier_check.h"
#include "cart/info_lines.h"
#include "cli/printable.h"
#include "common/image_format.h"
#include "common/utf8.h"
#include "db/image_hashes.h"

namespace vornis {
namespace {

// The match, its texts from the database made valid UTF-8 (as every string JsonText writes);
// the short name, publisher, year and board only where the database gives them.
void WriteMatch(JsonText& j, const std::optional<DatabaseMatch>& match) {
  if (!match) return j.Null();
  j.BeginObject();
  j.Field("name", match->Name);
  j.Field("database", match->Database);
  j.Field("status", match->BadDump ? "baddump" : match->Verified ? "verified" : "crc32");
  const std::pair<const char*, const std::string*> optional[] = {{"parent", &match->Parent},
                                                                 {"set", &match->Set},
                                                                 {"publisher", &match->Publisher},
                                                                 {"year", &match->Year},
                                                                 {"slot", &match->Slot}};
  for (const auto& [key, value] : optional)
    if (!value->empty()) j.Field(key, *value);
  if (match->BadDump) j.Field("bad_dump", true);
  if (match->NoSize) j.Field("no_size", true);
  if (!match->Appended.empty()) {
    j.Field("appended", match->Appended);
    j.Field("appended_size", match->AppendedSize);
  }
  j.Field("matches", match->Count);
  j.EndObject();
}

// A text, or null when it is empty.
void TextOrNull(JsonText& j, std::string_view key, const std::string& text) {
  if (text.empty())
    j.Field(key, nullptr);
  else
    j.Field(key, text);
}

}  // namespace

std::string HeaderTitle(const ImageFacts& facts) {
  std::size_t length = TitleLength;
  while (length > 0 && (facts.Header[length - 1] == ' ' || facts.Header[length - 1] == 0)) --length;
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t b = facts.Header[i];
    if (b >= 0x20 && b < 0x7F)
      out.push_back(static_cast<char>(b));
    else if (b >= 0xA1 && b <= 0xDF)
      AppendUtf8(out, U'\uFF61' + (b - 0xA1u));
    else
      AppendUtf8(out, 0xFFFD);
  }
  return out;
}

void WriteInfoJson(JsonText& j, const FileReport& r) {
  j.BeginObject();
  // Names are bytes; JSON text is Unicode. A name that is not valid UTF-8 keeps every valid
  // part, each other byte becomes U+FFFD (JsonText::String).
  j.Field("file", r.Given);
  if (r.Known)
    j.Field("size", r.Entry.Size);
  else
    j.Field("size", nullptr);
  const bool image = r.Kind == FileKind::Image;
  j.Field("image", image);
  j.Field("format", image ? r.Info.FormatName.view() : std::string_view("Not an image"));
  // The layout as a stable word for scripts, where format is the text the window shows.
  if (!image)
    j.Field("layout", nullptr);
  else
    j.Field("layout", LayoutRow(r.Info.Layout).Key);
  j.Field("copier_header", image && r.Info.HeaderSize != 0);
  if (image) {
    j.Field("interleaved", r.Info.Interleaved);
    j.Field("interleave_unclear", r.Info.InterleaveUnclear);
    j.Field("kind", CartKindKey(static_cast<CartKind>(r.Info.KindCode)));
    // What the copier header says, field by field, and whether the image agrees.
    j.Key("copier_fields");
    j.BeginObject();
    for (const CopierFieldCheck& c : CheckCopierHeader(r.Info, r.Entry.Size)) {
      j.Key(c.Field);
      j.BeginObject();
      j.Field("says", c.Says);
      j.Field("image", c.ImageIs);
      j.Field("matches", c.Matches);
      j.EndObject();
    }
    j.EndObject();
  }
  if (!image) {
    if (r.Kind == FileKind::Unreadable) j.Field("error", r.Error);
    // Hashed whole, as a database could hold it: its hashes and the match.
    if (r.Hashed) {
      j.Field("crc32", Crc32Text(r.Facts.Hashes.Image.Crc32));
      j.Field("sha1", Sha1Text(r.Facts.Hashes.Image.Sha1));
      j.Key("match");
      WriteMatch(j, r.Match);
    }
    return j.EndObject();
  }
  const CartInfoRecord& info = r.Info;
  const ImageFacts& f = r.Facts;
  std::string romName;
  // A Satellaview pack or a Sufami Turbo image goes by its own title.
  const std::string_view name =
      info.KindCode != 0 ? std::string_view(info.KindTitle) : info.RomName.view();
  for (const char32_t ch : RomNameGlyphs(name)) AppendUtf8(romName, ch);
  j.Field("rom_name", romName);
  j.Field("title", HeaderTitle(f));
  j.Field("version", info.Version);
  j.Field("maker_id", info.MakerId);
  j.Field("maker", Cp437ToUtf8(info.MakerName.view()));
  j.Field("rom_size_mbit", info.RomSizeMbit);
  j.Field("split", ShowsSplitMark(r.Entry, info));
  j.Field("rom_type", info.RomType);
  j.Field("rom_type_name",
          InAcceptedRomTypes(info.RomType) ? RomTypeNames[info.RomType] : "UNKNOWN!");
  if (info.RomType != 0)
    j.Field("ram_size_kbit", info.RamSizeKbit);
  else
    j.Field("ram_size_kbit", nullptr);
  j.Field("mapping", CartMappingName(info.Mapping));
  j.Field("header_offset", info.HeaderOffset);
  j.Field("map_mode", f.Header[MapModeAt]);
  j.Field("region", f.Header[RegionAt]);
  j.Field("licensee", f.Header[LicenseeAt]);
  j.Field("checksum", f.Word(ChecksumAt));
  j.Field("complement", f.Word(ComplementAt));
  j.Field("checksum_computed", f.ComputedChecksum);
  j.Field("checksum_valid", f.ChecksumValid);
  j.Field("crc32", Crc32Text(f.Crc32));
  j.Field("sha1", Sha1Text(f.Hashes.Image.Sha1));
  j.Key("match");
  WriteMatch(j, r.Match);
  if (r.TorrentZip) j.Field("torrentzip", *r.TorrentZip ? "valid" : "wrong");

  const CartFeatures c = DescribeCart(info);
  j.Key("chips");
  j.BeginArray();
  for (const std::string& chip : c.Chips) j.String(chip);
  j.EndArray();
  j.Field("known_type", c.KnownType);
  j.Field("has_ram", c.HasRam);
  j.Field("has_battery", c.HasBattery);
  j.Field("has_rtc", c.HasRtc);
  TextOrNull(j, "region_name", c.RegionName);
  TextOrNull(j, "video", c.Video);
  j.Field("fast_rom", c.FastRom);
  j.Field("extended_header", c.HasExtendedHeader);
  TextOrNull(j, "maker_code", c.MakerCode);
  TextOrNull(j, "game_code", c.GameCode);
  if (c.HasExtendedHeader)
    j.Field("expansion_ram_kbit", c.ExpansionRamKbit);
  else
    j.Field("expansion_ram_kbit", nullptr);
  j.Field("licensee_code", c.LicenseeCode);
  TextOrNull(j, "licensee_name", c.LicenseeName);
  j.EndObject();
}

void JsonRecordsOut::Add(const FileReport& report) {
  // Inside the array every line of the record stands two blanks further in.
  text_.assign(any_ ? ",\n  " : "[\n  ");
  {
    JsonText json(text_, 1);
    WriteInfoJson(json, report);
  }
  any_ = true;
  std::fwrite(text_.data(), 1, text_.size(), stdout);
}

void JsonRecordsOut::Finish() {
  const char* end = any_ ? "\n]\n" : "[]\n";
  std::fputs(end, stdout);
}

}  // namespace vornis
