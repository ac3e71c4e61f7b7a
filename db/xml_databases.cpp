#include "db/xml_databases.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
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

  // The entry at node is passed over for the fault just told in error_; the rest is read.
  void SkipEntry() { db_.Skip(error_.Line, error_.Reason + std::string(SkippedEntry)); }

  void Header(const pugi::xml_node& header) {
    db_.Title = header.child_value("name");
    db_.Description = header.child_value("description");
    db_.Version = header.child_value("version");
    db_.Author = header.child_value("author");
    db_.Skipper = AttributeOf(header.child("clrmamepro"), "header");
  }

  // One game's roms; false, with the fault in error_, when one of its values is malformed.
  bool GameRoms(const pugi::xml_node& game, std::vector<DatRom>& roms) {
    for (const pugi::xml_node& rom : game.children("rom")) {
      const RomFields f = Fields(rom);
      std::optional<std::int64_t> size;
      std::optional<std::uint32_t> crc;
      std::optional<Sha1Digest> sha1;
      if (!Hashes(rom, f, size, crc, sha1)) return false;
      if (!crc || NameIs(f.Status, "nodump")) continue;
      roms.push_back(DatRom{size.value_or(UnknownSize), *crc, sha1, NameIs(f.Status, "baddump"), 0,
                            AttributeOf(rom, "name")});
    }
    return true;
  }

  bool Logiqx(const pugi::xml_node& root, bool cut) {
    db_.Kind = DatabaseKind::LogiqxXml;
    // A parent named by its id (`cloneofid`) rather than its name: the ids of the games read.
    std::vector<std::pair<std::string, std::uint32_t>> ids;
    std::vector<std::pair<std::uint32_t, std::string>> parentIds;
    std::vector<DatRom> roms;
    for (pugi::xml_node game = root.first_child(); game; game = game.next_sibling()) {
      if (NameIs(game.name(), "header")) {
        Header(game);
        continue;
      }
      if (!NameIs(game.name(), "game") && !NameIs(game.name(), "machine")) continue;
      // The last entry of a file cut short may have lost roms: it is not used.
      if (cut && !game.next_sibling()) break;
      roms.clear();
      if (!GameRoms(game, roms)) {
        SkipEntry();
        continue;
      }
      DatGame g{AttributeOf(game, "name"), "", game.child_value("manufacturer"),
                game.child_value("year"),  "", AttributeOf(game, "cloneof")};
      const std::uint32_t index = AddGame(std::move(g));
      if (const char* id = AttributeOf(game, "id"); *id != '\0') ids.emplace_back(id, index);
      if (const char* parent = AttributeOf(game, "cloneofid");
          *parent != '\0' && db_.Games[index].CloneOf.empty())
        parentIds.emplace_back(index, parent);
      for (DatRom& rom : roms) {
        rom.Game = index;
        db_.Roms.push_back(std::move(rom));
      }
    }
    if (!parentIds.empty()) {
      std::sort(ids.begin(), ids.end());
      for (const auto& [game, id] : parentIds) {
        const auto at = std::lower_bound(ids.begin(), ids.end(), std::pair(id, std::uint32_t{0}));
        if (at != ids.end() && at->first == id)
          db_.Games[game].CloneOf = db_.Games[at->second].Name;
      }
    }
    return true;
  }

  // One `rom` data area: a whole image, or chips to be matched part by part. False, with the
  // fault in error_, when a value is malformed or the chips add up to more than any file.
  bool RomArea(const pugi::xml_node& area, std::vector<DatChipSet>& out) {
    DatChipSet set;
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
      // Each size is at most MaxDatNumber, so the check itself cannot overflow.
      if (set.Size > MaxDatNumber - *size)
        return Fail(rom, "the chips add up to more than any file holds");
      set.BadDump = set.BadDump || NameIs(f.Status, "baddump");
      set.Chips.push_back(DatChip{ByteRange{offset.value_or(0), *size}, *crc, sha1});
      set.Size += *size;
    }
    if (usable && !set.Chips.empty()) out.push_back(std::move(set));
    return true;
  }

  void AddArea(DatChipSet&& set, std::uint32_t game) {
    set.Game = game;
    if (set.Chips.size() == 1 && set.Chips[0].Range.Offset == 0) {
      const DatChip& c = set.Chips[0];
      db_.Roms.push_back(DatRom{c.Range.Size, c.Crc32, c.Sha1, set.BadDump, game, {}});
      return;
    }
    for (const DatChip& c : set.Chips)
      if (c.Range.Offset > set.Size - c.Range.Size) return;  // can never fit the image
    db_.ChipSets.push_back(std::move(set));
  }

  bool SoftwareList(const pugi::xml_node& root, bool cut) {
    db_.Kind = DatabaseKind::SoftwareList;
    // A list's description names it for people ("Nintendo SNES cartridges"), its name for
    // MAME ("snes").
    if (db_.Title.empty()) {
      db_.Description = AttributeOf(root, "description");
      db_.Title = db_.Description.empty() ? AttributeOf(root, "name") : db_.Description;
    }
    std::vector<pugi::xml_node> areas;  // of one entry, read once its game is added
    std::vector<DatChipSet> sets;
    for (pugi::xml_node software = root.first_child(); software;
         software = software.next_sibling()) {
      if (!NameIs(software.name(), "software")) continue;
      if (cut && !software.next_sibling()) break;
      DatGame game;
      game.Set = AttributeOf(software, "name");
      game.CloneOf = AttributeOf(software, "cloneof");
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
      sets.clear();
      bool ok = true;
      for (const pugi::xml_node& area : areas) ok = ok && RomArea(area, sets);
      if (!ok) {
        SkipEntry();
        continue;
      }
      const std::uint32_t index = AddGame(std::move(game));
      for (DatChipSet& set : sets) AddArea(std::move(set), index);
    }
    return true;
  }

  // MAME's own output of several lists at once: each read as one.
  bool SoftwareLists(const pugi::xml_node& root, bool cut) {
    for (pugi::xml_node list = root.first_child(); list; list = list.next_sibling())
      if (NameIs(list.name(), "softwarelist")) SoftwareList(list, cut && !list.next_sibling());
    db_.Kind = DatabaseKind::SoftwareList;
    return true;
  }

 private:
  std::string_view text_;
  Database& db_;
  DatabaseError& error_;
};

// A header-skipper file (`<detector>`): whether every rule it gives only cuts the first 512
// bytes, the copier header every image is already tried without.
bool SkipsCopierHeaderOnly(const pugi::xml_node& detector) {
  bool any = false;
  for (const pugi::xml_node& rule : detector.children("rule")) {
    const std::string_view start = AttributeOf(rule, "start_offset");
    const std::string_view end = AttributeOf(rule, "end_offset");
    const std::string_view operation = AttributeOf(rule, "operation");
    if (start != "200" || !(end.empty() || end == "EOF" || end == "eof") ||
        !(operation.empty() || operation == "none"))
      return false;
    any = true;
  }
  return any;
}

// XML allows no NUL, but the parser reads a reference to it (&#0;, &#x00;) as one and the
// name ends there, cut short. Each such reference becomes one to U+0001 in its place, the
// same length: the name keeps all it holds, and the control character has it refused
// wherever it would name a file or is printed escaped.
void KeepNulReferencesFromCuttingNames(char* data, std::size_t size) {
  char* const end = data + size;
  for (char* p = data; (p = static_cast<char*>(
                            std::memchr(p, '&', static_cast<std::size_t>(end - p)))) != nullptr;) {
    char* q = p + 1;
    p = q;
    if (q == end || *q != '#') continue;
    ++q;
    if (q != end && (*q == 'x' || *q == 'X')) ++q;
    char* const digits = q;
    while (q != end && *q == '0') ++q;
    if (q != digits && q != end && *q == ';') q[-1] = '1';
  }
}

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
  KeepNulReferencesFromCuttingNames(data, size);
  const pugi::xml_parse_result result =
      doc.load_buffer_inplace(data, size,
                              (pugi::parse_default | pugi::parse_embed_pcdata) &
                                  ~pugi::parse_wconv_attribute & ~pugi::parse_eol,
                              pugi::encoding_utf8);
  // The parser's memory ran out: the file is not to blame, and the run ends as it does for
  // any allocation that fails.
  if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
  const pugi::xml_node root = doc.document_element();
  const char* rootName = root ? root.name() : "";
  // A file cut short, or broken part way: the entries before the fault are used (all but the
  // last, which may have lost part of itself), and the fault is told.
  const bool cut = !result;
  DatabaseError fault;
  if (cut) {
    fault.Path = error.Path;
    fault.Line = LineAt(text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, result.offset)));
    fault.Reason = std::string("not well-formed XML: ") + result.description();
  }
  XmlReader reader(text, db, error);
  bool ok = false;
  if (std::strcmp(rootName, "datafile") == 0) {
    ok = reader.Logiqx(root, cut);
  } else if (std::strcmp(rootName, "softwarelist") == 0) {
    ok = reader.SoftwareList(root, cut);
  } else if (std::strcmp(rootName, "softwarelists") == 0) {
    ok = reader.SoftwareLists(root, cut);
  } else if (!cut && std::strcmp(rootName, "detector") == 0) {
    // No database, and none is needed: told, never a fault.
    error.Note = true;
    error.Line = 0;
    error.Reason = SkipsCopierHeaderOnly(root)
                       ? ""
                       : "a header-skipper file for a header this program does not know; "
                         "passed over";
    return false;
  } else if (cut) {
    error.Line = fault.Line;
    error.Reason = fault.Reason;
    return false;
  } else {
    return reader.Fail(root, "XML, but neither a datafile nor a software list");
  }
  if (!ok) return false;
  if (cut) {
    if (db.Roms.empty() && db.ChipSets.empty()) {
      error.Line = fault.Line;
      error.Reason = fault.Reason;
      return false;
    }
    db.Skip(fault.Line, fault.Reason + "; the rest of the file is not read");
  }
  return true;
}

}  // namespace vornis
