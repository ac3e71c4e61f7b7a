#include "cli/info_json.h"

#include <cstdio>

#include "cart/cart_features.h"
#include "cart/info_lines.h"
#include "cli/printable.h"
#include "common/image_format.h"
#include "common/utf8.h"

namespace vornis {
namespace {

// Names are bytes; JSON text is Unicode. A name that is not valid UTF-8 keeps every valid part,
// each other byte becomes U+FFFD.
std::string JsonName(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const Utf8Decoded d = DecodeUtf8(bytes);
    if (d.Length == 0) {
      AppendUtf8(out, 0xFFFD);
      bytes.remove_prefix(1);
    } else {
      out += bytes.substr(0, d.Length);
      bytes.remove_prefix(d.Length);
    }
  }
  return out;
}

// The match, its texts from the database made valid UTF-8; the short name, publisher, year and
// board only where the database gives them.
nlohmann::ordered_json MatchJson(const std::optional<DatabaseMatch>& match) {
  if (!match) return nullptr;
  nlohmann::ordered_json m;
  m["name"] = JsonName(match->Name);
  m["database"] = JsonName(match->Database);
  m["status"] = match->Verified ? "verified" : "crc32";
  const std::pair<const char*, const std::string*> optional[] = {{"set", &match->Set},
                                                                 {"publisher", &match->Publisher},
                                                                 {"year", &match->Year},
                                                                 {"slot", &match->Slot}};
  for (const auto& [key, value] : optional)
    if (!value->empty()) m[key] = JsonName(*value);
  if (match->BadDump) m["bad_dump"] = true;
  m["matches"] = match->Count;
  return m;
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

nlohmann::ordered_json InfoJson(const FileReport& r) {
  nlohmann::ordered_json j;
  j["file"] = JsonName(r.Given);
  j["size"] = r.Known ? nlohmann::ordered_json(r.Entry.Size) : nlohmann::ordered_json(nullptr);
  const bool image = r.Kind == FileKind::Image;
  j["image"] = image;
  j["format"] = image ? r.Info.FormatName.str() : "Not an image";
  // The layout as a stable word for scripts, where format is the text the window shows.
  j["layout"] = !image                                ? nlohmann::ordered_json(nullptr)
                : r.Info.Format == FormatSuperMagicom ? nlohmann::ordered_json("smc")
                                                      : nlohmann::ordered_json("headerless");
  j["copier_header"] = image && r.Info.HeaderSize != 0;
  if (!image) {
    if (r.Kind == FileKind::Unreadable) j["error"] = r.Error;
    return j;
  }
  const CartInfoRecord& info = r.Info;
  const ImageFacts& f = r.Facts;
  std::string romName;
  for (const char32_t ch : RomNameGlyphs(info.RomName.view())) AppendUtf8(romName, ch);
  j["rom_name"] = romName;
  j["title"] = HeaderTitle(f);
  j["version"] = info.Version;
  j["maker_id"] = info.MakerId;
  j["maker"] = Cp437ToUtf8(info.MakerName.view());
  j["rom_size_mbit"] = info.RomSizeMbit;
  j["split"] = ShowsSplitMark(r.Entry, info);
  j["rom_type"] = info.RomType;
  j["rom_type_name"] =
      InAcceptedRomTypes(info.RomType) ? std::string(RomTypeNames[info.RomType]) : "UNKNOWN!";
  j["ram_size_kbit"] = info.RomType != 0 ? nlohmann::ordered_json(info.RamSizeKbit)
                                         : nlohmann::ordered_json(nullptr);
  j["mapping"] = CartMappingName(info.Mapping);
  j["header_offset"] = info.HeaderOffset;
  j["map_mode"] = f.Header[MapModeAt];
  j["region"] = f.Header[RegionAt];
  j["licensee"] = f.Header[LicenseeAt];
  j["checksum"] = f.Word(ChecksumAt);
  j["complement"] = f.Word(ComplementAt);
  j["checksum_computed"] = f.ComputedChecksum;
  j["checksum_valid"] = f.ChecksumValid;
  j["crc32"] = Crc32Text(f.Crc32);
  j["sha1"] = Sha1Text(f.Hashes.Image.Sha1);
  j["match"] = MatchJson(r.Match);

  const CartFeatures c = DescribeCart(info);
  auto textOrNull = [](const std::string& t) {
    return t.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(t);
  };
  j["chips"] = c.Chips;
  j["known_type"] = c.KnownType;
  j["has_ram"] = c.HasRam;
  j["has_battery"] = c.HasBattery;
  j["has_rtc"] = c.HasRtc;
  j["region_name"] = textOrNull(c.RegionName);
  j["video"] = textOrNull(c.Video);
  j["fast_rom"] = c.FastRom;
  j["extended_header"] = c.HasExtendedHeader;
  j["maker_code"] = textOrNull(c.MakerCode);
  j["game_code"] = textOrNull(c.GameCode);
  j["expansion_ram_kbit"] = c.HasExtendedHeader ? nlohmann::ordered_json(c.ExpansionRamKbit)
                                                : nlohmann::ordered_json(nullptr);
  j["licensee_code"] = c.LicenseeCode;
  j["licensee_name"] = textOrNull(c.LicenseeName);
  return j;
}

void JsonRecordsOut::Add(const nlohmann::ordered_json& record) {
  // Inside the array every line of the record stands two blanks further in; strings hold no
  // line end of their own (JSON escapes it), so the lines are the layout's.
  const std::string text = JsonWithoutControls(record.dump(2));
  std::string out = any_ ? ",\n  " : "[\n  ";
  out.reserve(out.size() + text.size() + text.size() / 16);
  for (const char c : text) {
    out += c;
    if (c == '\n') out += "  ";
  }
  any_ = true;
  std::fwrite(out.data(), 1, out.size(), stdout);
}

void JsonRecordsOut::Finish() {
  const char* end = any_ ? "\n]\n" : "[]\n";
  std::fputs(end, stdout);
}

}  // namespace vornis
