#include "db/xml_databases.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "db/dat_values.h"

namespace vornis {
namespace {

class XmlReader {
 public:
  XmlReader(const std::string& text, Database& db, DatabaseError& error)
      : text_(text), db_(db), error_(error) {}

  bool Fail(const pugi::xml_node& at, const std::string& reason) {
    const std::ptrdiff_t offset = at.offset_debug();
    error_.Line = offset >= 0 ? LineAt(text_, static_cast<std::size_t>(offset)) : 0;
    error_.Reason = reason;
    return false;
  }

  // A rom element's attributes, found in one walk over them (a list holds tens of thousands).
  struct RomFields {
    const char* Size = nullptr;
    const char* Crc = nullptr;
    const char* Sha1 = nullptr;
    const char* Offset = nullptr;
    const char* Status = "";
    bool LoadFlag = false;
  };

  static RomFields Fields(const pugi::xml_node& rom) {
    RomFields f;
    for (const pugi::xml_attribute& a : rom.attributes()) {
      const char* n = a.name();
      if (std::strcmp(n, "size") == 0)
        f.Size = a.value();
      else if (std::strcmp(n, "crc") == 0)
        f.Crc = a.value();
      else if (std::strcmp(n, "sha1") == 0)
        f.Sha1 = a.value();
      else if (std::strcmp(n, "offset") == 0)
        f.Offset = a.value();
      else if (std::strcmp(n, "status") == 0)
        f.Status = a.value();
      else if (std::strcmp(n, "loadflag") == 0)
        f.LoadFlag = true;
    }
    return f;
  }

  // The attribute's text as a value of its kind: absent is nullopt and true; malformed is false.
  template <typename T, typename Parse>
  bool Value(const pugi::xml_node& node, const char* name, const char* text, Parse parse,
             std::optional<T>& out) {
    if (text == nullptr) return true;
    out = parse(std::string_view(text));
    if (!out) return Fail(node, std::string("not a ") + name + ": " + text);
    return true;
  }

  bool Hashes(const pugi::xml_node& rom, const RomFields& f, std::optional<std::int64_t>& size,
              std::optional<std::uint32_t>& crc, std::optional<Sha1Digest>& sha1) {
    return Value(rom, "size", f.Size, ParseDatNumber, size) &&
           Value(rom, "crc", f.Crc, ParseDatCrc, crc) &&
           Value(rom, "sha1", f.Sha1, ParseDatSha1, sha1);
  }

  std::uint32_t AddGame(DatGame game) {
    db_.Games.push_back(std::move(game));
    return static_cast<std::uint32_t>(db_.Games.size() - 1);
  }

  bool Logiqx(const pugi::xml_node& root) {
    db_.Kind = DatabaseKind::LogiqxXml;
    for (const pugi::xml_node& game : root.children()) {
      if (std::strcmp(game.name(), "game") != 0 && std::strcmp(game.name(), "machine") != 0)
        continue;
      const std::uint32_t index =
          AddGame(DatGame{game.attribute("name").value(), "", game.child_value("manufacturer"),
                          game.child_value("year"), ""});
      for (const pugi::xml_node& rom : game.children("rom")) {
        const RomFields f = Fields(rom);
        std::optional<std::int64_t> size;
        std::optional<std::uint32_t> crc;
        std::optional<Sha1Digest> sha1;
        if (!Hashes(rom, f, size, crc, sha1)) return false;
        if (!size || !crc || std::strcmp(f.Status, "nodump") == 0) continue;
        db_.Roms.push_back(DatRom{*size, *crc, sha1, std::strcmp(f.Status, "baddump") == 0, index});
      }
    }
    return true;
  }

  // One `rom` data area: a whole image, or chips to be matched part by part.
  bool RomArea(const pugi::xml_node& area, std::uint32_t game) {
    DatChipSet set;
    set.Game = game;
    bool usable = true;
    for (const pugi::xml_node& rom : area.children("rom")) {
      const RomFields f = Fields(rom);
      std::optional<std::int64_t> size, offset;
      std::optional<std::uint32_t> crc;
      std::optional<Sha1Digest> sha1;
      if (!Hashes(rom, f, size, crc, sha1) ||
          !Value(rom, "offset", f.Offset, ParseDatNumber, offset))
        return false;
      // A chip not dumped, or loaded in a way other than as it is, leaves the area unmatchable.
      if (!size || !crc || std::strcmp(f.Status, "nodump") == 0 || f.LoadFlag) usable = false;
      if (!usable) continue;
      set.BadDump = set.BadDump || std::strcmp(f.Status, "baddump") == 0;
      set.Chips.push_back(DatChip{ByteRange{offset.value_or(0), *size}, *crc, sha1});
      set.Size += *size;
    }
    if (!usable || set.Chips.empty()) return true;
    if (set.Chips.size() == 1 && set.Chips[0].Range.Offset == 0) {
      const DatChip& c = set.Chips[0];
      db_.Roms.push_back(DatRom{c.Range.Size, c.Crc32, c.Sha1, set.BadDump, game});
      return true;
    }
    for (const DatChip& c : set.Chips)
      if (c.Range.Offset + c.Range.Size > set.Size) return true;  // can never fit the image
    db_.ChipSets.push_back(std::move(set));
    return true;
  }

  bool SoftwareList(const pugi::xml_node& root) {
    db_.Kind = DatabaseKind::SoftwareList;
    for (const pugi::xml_node& software : root.children("software")) {
      DatGame game;
      game.Set = software.attribute("name").value();
      // The children in one walk: a list holds thousands of entries.
      for (const pugi::xml_node& child : software.children()) {
        const char* n = child.name();
        if (std::strcmp(n, "description") == 0)
          game.Name = child.child_value();
        else if (std::strcmp(n, "publisher") == 0)
          game.Publisher = child.child_value();
        else if (std::strcmp(n, "year") == 0)
          game.Year = child.child_value();
      }
      for (const pugi::xml_node& part : software.children("part"))
        for (const pugi::xml_node& feature : part.children("feature"))
          if (game.Slot.empty() && std::strcmp(feature.attribute("name").value(), "slot") == 0)
            game.Slot = feature.attribute("value").value();
      const std::uint32_t index = AddGame(std::move(game));
      for (const pugi::xml_node& part : software.children("part"))
        for (const pugi::xml_node& area : part.children("dataarea"))
          if (std::strcmp(area.attribute("name").value(), "rom") == 0 && !RomArea(area, index))
            return false;
    }
    return true;
  }

 private:
  const std::string& text_;
  Database& db_;
  DatabaseError& error_;
};

}  // namespace

bool ReadXmlDatabase(std::string& text, Database& db, DatabaseError& error) {
  // Parsed in place: no second copy of a list of megabytes to allocate and fault in. The parse
  // shortens escapes where they stand, and line ends and the blanks of attribute values are
  // kept as they are (a carriage return left in a name is escaped or refused like any other
  // control), so counting line feeds in the parsed buffer still gives the lines of the file.
  pugi::xml_document doc;
  const pugi::xml_parse_result result = doc.load_buffer_inplace(
      text.data(), text.size(),
      pugi::parse_default & ~pugi::parse_wconv_attribute & ~pugi::parse_eol, pugi::encoding_utf8);
  if (!result) {
    error.Line = LineAt(text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, result.offset)));
    error.Reason = std::string("not well-formed XML: ") + result.description();
    return false;
  }
  XmlReader reader(text, db, error);
  const pugi::xml_node root = doc.document_element();
  if (std::strcmp(root.name(), "datafile") == 0) return reader.Logiqx(root);
  if (std::strcmp(root.name(), "softwarelist") == 0) return reader.SoftwareList(root);
  return reader.Fail(root, "XML, but neither a datafile nor a software list");
}

}  // namespace vornis
