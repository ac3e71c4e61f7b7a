#include "db/xml_databases.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "db/dat_values.h"
#include "db/parse_arena.h"

namespace vornis {
namespace {

// Whether the name a parsed node or attribute carries is want: compared in line, stopping at
// the first difference, since a list asks this some hundred thousand times.
template <std::size_t N>
bool NameIs(const char* name, const char (&want)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (name[i] != want[i]) return false;
  return true;
}

// The value of node's first attribute called want; empty where it has none.
template <std::size_t N>
const char* AttributeOf(const pugi::xml_node& node, const char (&want)[N]) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (NameIs(a.name(), want)) return a.value();
  return "";
}

class XmlReader {
 public:
  XmlReader(std::string_view text, Database& db, DatabaseError& error)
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
      if (NameIs(n, "size"))
        f.Size = a.value();
      else if (NameIs(n, "crc"))
        f.Crc = a.value();
      else if (NameIs(n, "sha1"))
        f.Sha1 = a.value();
      else if (NameIs(n, "offset"))
        f.Offset = a.value();
      else if (NameIs(n, "status"))
        f.Status = a.value();
      else if (NameIs(n, "loadflag"))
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
      if (!NameIs(game.name(), "game") && !NameIs(game.name(), "machine")) continue;
      const std::uint32_t index =
          AddGame(DatGame{game.attribute("name").value(), "", game.child_value("manufacturer"),
                          game.child_value("year"), ""});
      for (const pugi::xml_node& rom : game.children("rom")) {
        const RomFields f = Fields(rom);
        std::optional<std::int64_t> size;
        std::optional<std::uint32_t> crc;
        std::optional<Sha1Digest> sha1;
        if (!Hashes(rom, f, size, crc, sha1)) return false;
        if (!size || !crc || NameIs(f.Status, "nodump")) continue;
        db_.Roms.push_back(DatRom{*size, *crc, sha1, NameIs(f.Status, "baddump"), index});
      }
    }
    return true;
  }

  // One `rom` data area: a whole image, or chips to be matched part by part.
  bool RomArea(const pugi::xml_node& area, std::uint32_t game) {
    DatChipSet set;
    set.Game = game;
    bool usable = true;
    for (pugi::xml_node rom = area.first_child(); rom; rom = rom.next_sibling()) {
      if (!NameIs(rom.name(), "rom")) continue;
      const RomFields f = Fields(rom);
      std::optional<std::int64_t> size, offset;
      std::optional<std::uint32_t> crc;
      std::optional<Sha1Digest> sha1;
      if (!Hashes(rom, f, size, crc, sha1) ||
          !Value(rom, "offset", f.Offset, ParseDatNumber, offset))
        return false;
      // A chip not dumped, or loaded in a way other than as it is, leaves the area unmatchable.
      if (!size || !crc || NameIs(f.Status, "nodump") || f.LoadFlag) usable = false;
      if (!usable) continue;
      set.BadDump = set.BadDump || NameIs(f.Status, "baddump");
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
    std::vector<pugi::xml_node> areas;  // of one entry, read once its game is added
    for (pugi::xml_node software = root.first_child(); software;
         software = software.next_sibling()) {
      if (!NameIs(software.name(), "software")) continue;
      DatGame game;
      game.Set = AttributeOf(software, "name");
      areas.clear();
      // The entry's children and its parts' in one walk: a list holds thousands of entries.
      for (pugi::xml_node child = software.first_child(); child; child = child.next_sibling()) {
        const char* n = child.name();
        if (NameIs(n, "description")) {
          game.Name = child.child_value();
        } else if (NameIs(n, "publisher")) {
          game.Publisher = child.child_value();
        } else if (NameIs(n, "year")) {
          game.Year = child.child_value();
        } else if (NameIs(n, "part")) {
          for (pugi::xml_node c = child.first_child(); c; c = c.next_sibling()) {
            const char* m = c.name();
            if (NameIs(m, "feature")) {
              if (game.Slot.empty() && NameIs(AttributeOf(c, "name"), "slot"))
                game.Slot = AttributeOf(c, "value");
            } else if (NameIs(m, "dataarea") && NameIs(AttributeOf(c, "name"), "rom")) {
              areas.push_back(c);
            }
          }
        }
      }
      const std::uint32_t index = AddGame(std::move(game));
      for (const pugi::xml_node& area : areas)
        if (!RomArea(area, index)) return false;
    }
    return true;
  }

 private:
  std::string_view text_;
  Database& db_;
  DatabaseError& error_;
};

}  // namespace

bool ReadXmlDatabase(char* data, std::size_t size, Database& db, DatabaseError& error) {
  // Parsed in place: no second copy of a list of megabytes to allocate and fault in. The parse
  // shortens escapes where they stand, and line ends and the blanks of attribute values are
  // kept as they are (a carriage return left in a name is escaped or refused like any other
  // control), so counting line feeds in the parsed buffer still gives the lines of the file.
  // The tree is a few times the size of the text (a software list's about 2.4 times); it
  // lives in one arena, made before the document and so given back after it.
  const std::string_view text(data, size);
  ParseArena arena(size * 4 + (std::size_t{1} << 20), size * 12 / 5);
  const ParseArena::Use use(arena);
  pugi::xml_document doc;
  const pugi::xml_parse_result result =
      doc.load_buffer_inplace(data, size,
                              (pugi::parse_default | pugi::parse_embed_pcdata) &
                                  ~pugi::parse_wconv_attribute & ~pugi::parse_eol,
                              pugi::encoding_utf8);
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
