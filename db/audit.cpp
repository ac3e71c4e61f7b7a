/*
 * Tallies which entries of one database a collection holds, and derives reports from that tally.
 * The caller first feeds every matched file through Add and every unmatched one through
 * AddUnknown; the summary, the parent groups, the preferred files and the fixdat are computed from
 * what was added by then. Games are named throughout by their index in the database's game list,
 * which also indexes the audit's own vectors. An entry with neither a rom nor a chip set is left
 * out of the counts, the groups and the fixdat.
 */
#include "db/audit.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "common/digit_groups.h"
#include "common/utf8.h"

namespace vornis {
namespace {

// The parenthesised groups of a name, without their parentheses: "Game (USA, Europe) (Rev 1)"
// gives "USA, Europe" and "Rev 1".
std::vector<std::string_view> Groups(std::string_view name) {
  std::vector<std::string_view> out;
  // The search resumes just after each "(", not after its ")", so a nested "(a (b))" gives "a (b"
  // and then "b". A "(" that is never closed ends the search.
  for (std::size_t at = name.find('('); at != std::string_view::npos; at = name.find('(', at + 1)) {
    const std::size_t end = name.find(')', at);
    if (end == std::string_view::npos) break;
    out.push_back(name.substr(at + 1, end - at - 1));
  }
  return out;
}

// Where the name's regions come first in the order asked for: the first group that names one
// of them decides; none: after every one.
std::size_t RegionRank(std::string_view name, const std::vector<std::string>& regions) {
  // regions.size() stands for no region found, one worse than the last rank. With regions Europe,
  // USA the group "USA, Europe" lowers it from 2 to 1 and then to 0: the order asked for counts,
  // not the order in the name.
  std::size_t best = regions.size();
  for (const std::string_view group : Groups(name)) {
    for (std::size_t start = 0; start <= group.size();) {
      std::size_t end = group.find(',', start);
      if (end == std::string_view::npos) end = group.size();
      std::string_view word = group.substr(start, end - start);
      while (word.starts_with(' ')) word.remove_prefix(1);
      while (word.ends_with(' ')) word.remove_suffix(1);
      for (std::size_t i = 0; i < regions.size(); ++i)
        if (word == regions[i]) best = std::min(best, i);
      start = end + 1;
    }
    if (best < regions.size()) return best;
  }
  return best;
}

// "(Rev 2)" 2, "(Rev A)" 1, "(Rev B)" 2, "(v1.1)" 1,001; none 0.
long Revision(std::string_view name) {
  long best = 0;
  for (const std::string_view group : Groups(name)) {
    // Stays -1 for a group that is no revision, so the maximum with best leaves such groups
    // without effect.
    long value = -1;
    if (group.starts_with("Rev ") && group.size() > 4) {
      const std::string_view rest = group.substr(4);
      if (rest[0] >= 'A' && rest[0] <= 'Z' && rest.size() == 1) {
        value = rest[0] - 'A' + 1;
      } else {
        value = 0;
        for (const char c : rest) {
          if (c < '0' || c > '9') break;
          // The cap keeps a long run of digits from overflowing. Reading stops at the first other
          // character, so "Rev 1a" counts as 1.
          value = std::min<long>(value * 10 + (c - '0'), 1'000'000);
        }
      }
    } else if (group.size() > 1 && group[0] == 'v' && group[1] >= '0' && group[1] <= '9') {
      long major = 0, minor = 0;
      std::size_t i = 1;
      for (; i < group.size() && group[i] >= '0' && group[i] <= '9'; ++i)
        major = std::min<long>(major * 10 + (group[i] - '0'), 1'000'000);
      if (i < group.size() && group[i] == '.')
        for (++i; i < group.size() && group[i] >= '0' && group[i] <= '9'; ++i)
          minor = std::min<long>(minor * 10 + (group[i] - '0'), 999);
      // The minor part is capped at 999 and so never reaches the next major: v1.9 gives 1009,
      // v1.10 gives 1010, v2.0 gives 2000.
      value = major * 1000 + minor;
    }
    best = std::max(best, value);
  }
  return best;
}

// The word must fill the group or be followed by a space: "Beta" and "Beta 2" count, "Betamax"
// does not.
bool Unfinished(std::string_view name) {
  for (const std::string_view group : Groups(name))
    for (const std::string_view word : {"Beta", "Proto", "Sample", "Demo"})
      if (group.starts_with(word) && (group.size() == word.size() || group[word.size()] == ' '))
        return true;
  return false;
}

// Text for an XML attribute or element: escaped, and valid UTF-8 without the controls XML
// forbids (a text DAT may hold anything).
std::string Xml(std::string_view text) {
  std::string out;
  for (std::string_view rest = text; !rest.empty();) {
    const Utf8Decoded d = DecodeUtf8(rest);
    // A byte that does not decode has length 0; stepping over one byte keeps the loop moving and
    // gives one replacement character for each such byte.
    const std::size_t length = d.Length == 0 ? 1 : d.Length;
    const char c = rest[0];
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else if (d.Length == 0 || (IsC0Control(d.Ch) && c != '\t') || d.Ch == 0x7F)
      out += "\xEF\xBF\xBD";
    else
      out.append(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  return out;
}

std::string Hex8(std::uint32_t value) {
  // Eight digits and the closing null.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

}  // namespace

std::string_view HeldWord(Held held) {
  switch (held) {
    case Held::Verified:
      return "verified";
    case Held::Crc32:
      return "crc32";
    case Held::BadDump:
      return "baddump";
    case Held::Missing:
      break;
  }
  return "missing";
}

const std::string& DatabaseTitle(const Database& db) {
  return db.Title.empty() ? db.FileName : db.Title;
}

// Keeps a pointer to db, which must outlive the audit and keep its games in place. The flags are
// set per game, so an entry with several roms counts once in entries_.
DatabaseAudit::DatabaseAudit(const Database& db)
    : db_(&db), holdable_(db.Games.size(), false), files_(db.Games.size()) {
  for (const DatRom& rom : db.Roms) holdable_[rom.Game] = true;
  for (const DatChipSet& set : db.ChipSets) holdable_[set.Game] = true;
  entries_ = static_cast<std::size_t>(std::count(holdable_.begin(), holdable_.end(), true));
}

// game must be a valid index into the database's games; it is not checked here. have_ rises with
// the first file only, while later files are still stored, since one of them may be the better
// copy.
bool DatabaseAudit::Add(std::uint32_t game, Held status, std::string file) {
  std::vector<HeldFile>& files = files_[game];
  const bool first = files.empty();
  if (first) ++have_;
  files.push_back(HeldFile{std::move(file), status});
  return first;
}

// The best of the entry's files by the order of the Held values, so reordering that enum changes
// the result; an entry with no file stays Missing.
Held DatabaseAudit::StatusOf(std::uint32_t game) const {
  Held best = Held::Missing;
  for (const HeldFile& f : files_[game]) best = std::max(best, f.Status);
  return best;
}

// Works the statuses out anew over all games at each call, so it reflects every Add made so far.
std::size_t DatabaseAudit::Count(Held status) const {
  std::size_t n = 0;
  for (std::uint32_t g = 0; g < files_.size(); ++g) n += holdable_[g] && StatusOf(g) == status;
  return n;
}

std::string DatabaseAudit::SummaryLine() const {
  char percent[32];
  // A database with no entries shows 0.0 rather than dividing by zero; 1,204 of 3,952 gives 30.5.
  std::snprintf(
      percent, sizeof percent, "%.1f",
      entries_ == 0 ? 0.0 : 100.0 * static_cast<double>(have_) / static_cast<double>(entries_));
  const std::size_t bad = Count(Held::BadDump);
  std::string line = DatabaseTitle(*db_) + ": " + GroupDigits(static_cast<std::int64_t>(have_)) +
                     " of " + GroupDigits(static_cast<std::int64_t>(entries_)) + " (" + percent +
                     " %), " + GroupDigits(static_cast<std::int64_t>(bad)) +
                     (bad == 1 ? " bad dump, " : " bad dumps, ") +
                     GroupDigits(static_cast<std::int64_t>(unknown_)) +
                     (unknown_ == 1 ? " unknown file" : " unknown files");
  return line;
}

std::vector<ParentGroup> GroupByParent(const DatabaseAudit& audit) {
  const Database& db = audit.Db();
  std::vector<ParentGroup> groups;
  // NoParent here marks a root whose group has not been opened yet; afterwards the slot holds the
  // group's index in groups.
  std::vector<std::uint32_t> groupOf(db.Games.size(), NoParent);
  // A parent's own parent is followed no further: databases nest one level.
  const auto rootOf = [&](std::uint32_t g) {
    return db.Games[g].Parent != NoParent ? db.Games[g].Parent : g;
  };
  for (std::uint32_t g = 0; g < db.Games.size(); ++g) {
    if (!audit.Holdable(g)) continue;
    const std::uint32_t root = rootOf(g);
    // A group opens when its first holdable member is met, which may be a clone. A parent with
    // nothing to hold still names its group but is not among the members.
    if (groupOf[root] == NoParent) {
      groupOf[root] = static_cast<std::uint32_t>(groups.size());
      groups.push_back(ParentGroup{root, {}});
    }
    groups[groupOf[root]].Members.push_back(g);
  }
  for (ParentGroup& group : groups)
    std::stable_sort(group.Members.begin(), group.Members.end(),
                     [&](std::uint32_t a, std::uint32_t b) {
                       // True sorts ahead of false, so the parent moves to the front; the clones
                       // compare equal and the stable sort leaves them in database order.
                       return (a == group.Parent) > (b == group.Parent);
                     });
  return groups;
}

// out is written only when some member is held. Its File points into the audit's own list, so a
// later Add to that entry may leave it dangling.
bool PreferredOf(const DatabaseAudit& audit, const ParentGroup& group,
                 const std::vector<std::string>& regions, Preferred& out) {
  const Database& db = audit.Db();
  bool any = false;
  // Smaller is better in every place of the key.
  std::tuple<int, std::size_t, long, bool> best{};
  for (const std::uint32_t g : group.Members) {
    for (const HeldFile& file : audit.FilesOf(g)) {
      const std::string& name = db.Games[g].Name;
      // Status and revision are negated because more is better there. With regions Europe alone
      // and both files verified, "Game (USA) (Rev 2)" gives (-3, 1, -2, false) and "Game (Europe)"
      // gives (-3, 0, 0, false): the second is smaller and wins on region before revision is
      // looked at.
      const std::tuple key{-static_cast<int>(file.Status), RegionRank(name, regions),
                           -Revision(name), Unfinished(name)};
      // Strictly less, so on a tie the earlier member, or the file added first, is kept.
      if (!any || key < best) {
        best = key;
        out = Preferred{g, &file};
        any = true;
      }
    }
  }
  return any;
}

std::string FixdatText(const DatabaseAudit& audit) {
  const Database& db = audit.Db();
  std::string out =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
      "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
      "<datafile>\n\t<header>\n\t\t<name>" +
      Xml(DatabaseTitle(db)) + " (fixdat)</name>\n\t\t<description>" +
      Xml((db.Description.empty() ? DatabaseTitle(db) : db.Description)) +
      " (fixdat)</description>\n";
  if (!db.Version.empty()) out += "\t\t<version>" + Xml(db.Version) + "</version>\n";
  if (!db.Author.empty()) out += "\t\t<author>" + Xml(db.Author) + "</author>\n";
  out += "\t</header>\n";
  // Each missing entry's roms, gathered in one pass over them.
  std::vector<std::vector<const DatRom*>> roms(db.Games.size());
  // Pointers into the database's own lists, valid because nothing here changes it.
  for (const DatRom& rom : db.Roms) roms[rom.Game].push_back(&rom);
  std::vector<std::vector<const DatChipSet*>> sets(db.Games.size());
  for (const DatChipSet& set : db.ChipSets) sets[set.Game].push_back(&set);
  const auto romLine = [&](const std::string& name, std::int64_t size, std::uint32_t crc,
                           const std::optional<Sha1Digest>& sha1) {
    out += "\t\t<rom name=\"" + Xml(name) + "\"";
    // An unknown size is left out of the line rather than written as a number.
    if (size != UnknownSize) out += " size=\"" + std::to_string(size) + "\"";
    out += " crc=\"" + Hex8(crc) + "\"";
    if (sha1) out += " sha1=\"" + Sha1Text(*sha1) + "\"";
    out += "/>\n";
  };
  for (std::uint32_t g = 0; g < db.Games.size(); ++g) {
    if (!audit.Holdable(g) || audit.StatusOf(g) != Held::Missing) continue;
    const DatGame& game = db.Games[g];
    out += "\t<game name=\"" + Xml(game.Name) + "\"";
    // Parent is used as an index, so it must be tested even when the entry names a CloneOf.
    if (!game.CloneOf.empty() && game.Parent != NoParent)
      out += " cloneof=\"" + Xml(db.Games[game.Parent].Name) + "\"";
    out += ">\n\t\t<description>" + Xml(game.Name) + "</description>\n";
    for (const DatRom* rom : roms[g])
      romLine(rom->Name.empty() ? game.Name : rom->Name, rom->Size, rom->Crc32, rom->Sha1);
    // Chips carry no name to write, so each is numbered from 1 within its set: "Game (chip 1)",
    // "Game (chip 2)".
    for (const DatChipSet* set : sets[g]) {
      int chip = 0;
      for (const DatChip& c : set->Chips)
        romLine(game.Name + " (chip " + std::to_string(++chip) + ")", c.Range.Size, c.Crc32,
                c.Sha1);
    }
    out += "\t</game>\n";
  }
  return out + "</datafile>\n";
}

}  // namespace vornis
