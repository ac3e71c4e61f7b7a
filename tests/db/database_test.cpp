// The databases: each layout read and matched, the matching rule at its edges, and what a
// broken database tells.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db/database_set.h"
#include "db/match.h"
#include "db/read_database.h"
#include "tests/support/dat_writer.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::DatGameText;
using test::DatRomText;

using Bytes = std::vector<std::uint8_t>;

// Hashes of bytes, the first headerSize of them a copier header, fed in chunks of chunk bytes.
ImageHashes HashOf(const Bytes& file, std::size_t headerSize, const HashPlan& plan = {},
                   std::size_t chunk = 4096) {
  ImageHasher hasher(plan);
  hasher.FeedHeader(std::span(file).first(headerSize));
  for (std::size_t at = headerSize; at < file.size(); at += chunk)
    hasher.Feed(std::span(file).subspan(at, std::min(chunk, file.size() - at)));
  return hasher.Finish();
}

DatRomText RomOf(const Hashes& h, bool sha1 = true) {
  return DatRomText{h.Size, Crc32Text(h.Crc32),
                    sha1 ? std::optional(Sha1Text(h.Sha1)) : std::nullopt};
}

Database Parse(const std::string& text, const std::string& name = "test.dat") {
  DatabaseError error;
  std::optional<Database> db = ParseDatabase(text, name, error);
  EXPECT_TRUE(db) << error.Line << ": " << error.Reason;
  return db ? std::move(*db) : Database{};
}

// Reads the databases, then hashes the file as the program does: with the plan they ask for.
std::optional<DatabaseMatch> Identify(const std::vector<Database>& dbs, const Bytes& file,
                                      std::size_t headerSize) {
  const auto imageSize = static_cast<std::int64_t>(file.size() - headerSize);
  const HashPlan plan = HashPlanFor(dbs, imageSize, static_cast<std::int64_t>(headerSize));
  return MatchImage(dbs, HashOf(file, headerSize, plan));
}

Bytes Image(bool header = false) {
  return mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 4, header));
}

// A byte past at is changed and the four bytes at at are set so that the CRC-32 of the whole comes
// back to what it was: the CRC is affine over GF(2), so flipping bit i of the four bytes flips a
// fixed pattern of the CRC, and the 32 patterns are solved for the difference.
void KeepCrcChanging(Bytes& bytes, std::size_t at) {
  auto crcOf = [&] {
    return static_cast<std::uint32_t>(::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
  };
  const std::uint32_t wanted = crcOf();
  bytes[at + 8] ^= 0x5A;  // the change to hide, beside the four bytes that hide it
  std::array<std::uint32_t, 32> column{};
  const std::uint32_t base = crcOf();
  for (int bit = 0; bit < 32; ++bit) {
    bytes[at + static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(1 << (bit % 8));
    column[static_cast<std::size_t>(bit)] = crcOf() ^ base;
    bytes[at + static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(1 << (bit % 8));
  }
  // Gaussian elimination: rows are the 32 CRC bits, each with its 32 unknowns and the target.
  std::array<std::uint64_t, 32> rows{};
  const std::uint32_t target = base ^ wanted;
  for (int r = 0; r < 32; ++r) {
    std::uint64_t row = static_cast<std::uint64_t>(target >> r & 1) << 32;
    for (int c = 0; c < 32; ++c)
      row |= static_cast<std::uint64_t>(column[static_cast<std::size_t>(c)] >> r & 1) << c;
    rows[static_cast<std::size_t>(r)] = row;
  }
  for (int c = 0, r = 0; c < 32; ++c) {
    int pivot = r;
    while (pivot < 32 && !(rows[static_cast<std::size_t>(pivot)] >> c & 1)) ++pivot;
    ASSERT_LT(pivot, 32) << "the four bytes do not span the CRC";
    std::swap(rows[static_cast<std::size_t>(pivot)], rows[static_cast<std::size_t>(r)]);
    for (int o = 0; o < 32; ++o)
      if (o != r && (rows[static_cast<std::size_t>(o)] >> c & 1))
        rows[static_cast<std::size_t>(o)] ^= rows[static_cast<std::size_t>(r)];
    ++r;
  }
  for (int bit = 0; bit < 32; ++bit)
    if (rows[static_cast<std::size_t>(bit)] >> 32 & 1)
      bytes[at + static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(1 << (bit % 8));
  ASSERT_EQ(crcOf(), wanted);
}

TEST(ImageHashes, KnownAnswersAndTheSameWhateverTheChunks) {
  const Bytes abc{'a', 'b', 'c'};
  const ImageHashes h = HashOf(abc, 0);
  EXPECT_EQ(Sha1Text(h.Image.Sha1), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Crc32Text(HashOf(Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0).Image.Crc32),
            "cbf43926");
  EXPECT_EQ(h.Image.Size, 3);

  // Ranges that start and end inside chunks and across them, a header, and the whole file.
  const Bytes file = Image(true);
  HashPlan plan{true, {{0, 1}, {1000, 70000}, {65536, 65536}, {0, 524288}}};
  std::sort(plan.Ranges.begin(), plan.Ranges.end());
  const ImageHashes one = HashOf(file, 512, plan, file.size());
  for (const std::size_t chunk : {1u, 7u, 4096u, 65536u}) {
    SCOPED_TRACE(chunk);
    const ImageHashes other = HashOf(file, 512, plan, chunk);
    EXPECT_EQ(other.Image, one.Image);
    EXPECT_EQ(other.Whole, one.Whole);
    EXPECT_EQ(other.RangeHashes, one.RangeHashes);
  }
  const Bytes image(file.begin() + 512, file.end());
  EXPECT_EQ(one.Image, HashOf(image, 0).Image);
  EXPECT_EQ(one.Whole, HashOf(file, 0).Image);
  const Bytes part(image.begin() + 1000, image.begin() + 71000);
  ASSERT_EQ(one.Ranges[2], (ByteRange{1000, 70000}));  // in sorted order
  EXPECT_EQ(one.RangeHashes[2], HashOf(part, 0).Image);
}

TEST(DatabaseMatch, EachLayoutGivesAVerifiedMatch) {
  const Bytes image = Image();
  const Hashes h = HashOf(image, 0).Image;
  // The software list also as four chips of a quarter each, matched part by part.
  std::vector<DatRomText> chips;
  const std::int64_t quarter = h.Size / 4;
  for (int i = 0; i < 4; ++i) {
    const Bytes part(image.begin() + i * quarter, image.begin() + (i + 1) * quarter);
    DatRomText chip = RomOf(HashOf(part, 0).Image);
    chip.Offset = i * quarter;
    chips.push_back(chip);
  }
  // Written on Windows: every line ended by CR LF.
  std::string crlf;
  for (const char c : test::ClrMameProDat({{"Test Game (World)", {RomOf(h)}}})) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // A datafile of <machine> entries, as MAME's own listings write them.
  std::string machines = test::LogiqxDat({{"Test Game (World)", {RomOf(h)}}});
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"<game ", "<machine "}, {"</game>", "</machine>"}})
    machines.replace(machines.find(from), from.size(), to);
  struct Case {
    const char* what;
    std::string text;
    DatabaseKind kind;
    const char* set;
  };
  const Case cases[] = {
      {"Logiqx",
       test::LogiqxDat({{"Other Game", {RomOf(HashOf(Bytes(10, 1), 0).Image)}},
                        {"Test Game (World)", {RomOf(h)}}}),
       DatabaseKind::LogiqxXml, ""},
      {"ClrMamePro", test::ClrMameProDat({{"Test Game (World)", {RomOf(h)}}}),
       DatabaseKind::ClrMameProText, ""},
      {"software list", test::SoftwareListDat({{"Test Game (World)", {RomOf(h)}, "testgame"}}),
       DatabaseKind::SoftwareList, "testgame"},
      {"software list, chip by chip",
       test::SoftwareListDat({{"Test Game (World)", chips, "testchips"}}),
       DatabaseKind::SoftwareList, "testchips"},
      {"Logiqx after a byte order mark",
       "\xEF\xBB\xBF" + test::LogiqxDat({{"Test Game (World)", {RomOf(h)}}}),
       DatabaseKind::LogiqxXml, ""},
      {"ClrMamePro after a byte order mark", "\xEF\xBB\xBF" + crlf, DatabaseKind::ClrMameProText,
       ""},
      {"ClrMamePro with lines ended by CR LF", crlf, DatabaseKind::ClrMameProText, ""},
      {"Logiqx of machine entries", machines, DatabaseKind::LogiqxXml, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Database> dbs;
    dbs.push_back(Parse(c.text, "/some/where/list.dat"));
    EXPECT_EQ(dbs[0].Kind, c.kind);
    const std::optional<DatabaseMatch> m = Identify(dbs, image, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Name, "Test Game (World)");
    EXPECT_EQ(m->Database, "list.dat");
    EXPECT_TRUE(m->Verified);
    EXPECT_FALSE(m->WholeFile);
    EXPECT_EQ(m->Set, c.set);
    EXPECT_EQ(m->Count, 1);
    if (c.kind == DatabaseKind::SoftwareList) {
      EXPECT_EQ(m->Publisher, "Vornis Soft");
      EXPECT_EQ(m->Year, "1994");
      EXPECT_EQ(m->Slot, "lorom");
    }
  }
}

TEST(DatabaseMatch, TheRuleAtItsEdges) {
  const Bytes headered = Image(true);
  const Bytes image(headered.begin() + 512, headered.end());
  const Hashes h = HashOf(image, 0).Image;
  const Hashes whole = HashOf(headered, 0).Image;
  Bytes forged = image;
  KeepCrcChanging(forged, 0x20000);
  const Hashes f = HashOf(forged, 0).Image;
  ASSERT_EQ(f.Crc32, h.Crc32);
  ASSERT_NE(f.Sha1, h.Sha1);
  DatRomText otherSha1 = RomOf(h);
  otherSha1.Sha1 = std::string(40, '0');
  auto withExtra = [](DatRomText rom, const char* extra) {
    rom.Extra = extra;
    return rom;
  };
  // The image as two chips of a half each, as a software list gives it.
  const std::int64_t half = h.Size / 2;
  std::vector<DatRomText> chips;
  for (int i = 0; i < 2; ++i) {
    DatRomText chip =
        RomOf(HashOf(Bytes(image.begin() + i * half, image.begin() + (i + 1) * half), 0).Image);
    chip.Offset = i * half;
    chips.push_back(chip);
  }
  std::vector<DatRomText> oneSha1 = chips, badFirst = chips, loaded = chips;
  oneSha1[1].Sha1.reset();
  badFirst[0].Extra = "status=\"baddump\"";
  loaded[0].Extra = "loadflag=\"load16_word\"";
  // An attribute whose name only begins with "size" gives no size: the entry matches by its
  // hashes alone, and says so.
  std::string sizex = test::LogiqxDat({{"X", {RomOf(h)}}});
  sizex.replace(sizex.find(" size=\""), 7, " sizex=\"");

  struct Case {
    const char* what;
    std::vector<std::string> dats;
    const Bytes* file;
    std::size_t header;
    std::optional<std::string> name;  // none: no match
    bool verified;
    bool whole;
    int count;
    bool badDump = false;
    bool noSize = false;
  };
  const Case cases[] = {
      {"a headered file matches as its image",
       {test::LogiqxDat({{"A", {RomOf(h)}}})},
       &headered,
       512,
       "A",
       true,
       false,
       1},
      {"no SHA-1 in the entry: CRC-32 alone",
       {test::ClrMameProDat({{"A", {RomOf(h, false)}}})},
       &image,
       0,
       "A",
       false,
       false,
       1},
      {"same size and CRC-32, other bytes: no match",
       {test::LogiqxDat({{"A", {RomOf(h)}}})},
       &forged,
       0,
       std::nullopt,
       false,
       false,
       0},
      {"same size and CRC-32, other SHA-1 listed: no match",
       {test::LogiqxDat({{"A", {otherSha1}}})},
       &image,
       0,
       std::nullopt,
       false,
       false,
       0},
      {"listed with its copier header",
       {test::LogiqxDat({{"H", {RomOf(whole)}}})},
       &headered,
       512,
       "H",
       true,
       true,
       1},
      {"the headerless entry first, both counted",
       {test::LogiqxDat({{"H", {RomOf(whole)}}}), test::LogiqxDat({{"A", {RomOf(h)}}})},
       &headered,
       512,
       "A",
       true,
       false,
       2},
      {"the first database wins, every match counted",
       {test::ClrMameProDat({{"First", {RomOf(h, false)}}}),
        test::LogiqxDat({{"Second", {RomOf(h)}}, {"Third", {RomOf(h)}}})},
       &image,
       0,
       "First",
       false,
       false,
       3},
      {"a headerless file is never tried with the header's size",
       {test::LogiqxDat({{"H", {RomOf(whole)}}})},
       &image,
       0,
       std::nullopt,
       false,
       false,
       0},
      {"of two entries of a database the first in the file wins",
       {test::SoftwareListDat({{"Chips", chips, "chips"}, {"Whole", {RomOf(h)}, "whole"}})},
       &image,
       0,
       "Chips",
       true,
       false,
       2},
      {"chips of which only some give a SHA-1: CRC-32 only",
       {test::SoftwareListDat({{"Some", oneSha1, "some"}})},
       &image,
       0,
       "Some",
       false,
       false,
       1},
      {"a chip's SHA-1 checked on a headered image",
       {test::SoftwareListDat({{"Chips", chips, "chips"}})},
       &headered,
       512,
       "Chips",
       true,
       false,
       1},
      {"a later rom block of a game",
       {test::ClrMameProDat({{"Two", {RomOf(HashOf(Bytes(10, 1), 0).Image), RomOf(h)}}})},
       &image,
       0,
       "Two",
       true,
       false,
       1},
      {"nodump with its size and CRC-32 matches nothing",
       {test::LogiqxDat({{"N", {withExtra(RomOf(h), "status=\"nodump\"")}}}),
        test::ClrMameProDat({{"N", {withExtra(RomOf(h), "flags nodump")}}})},
       &image,
       0,
       std::nullopt,
       false,
       false,
       0},
      {"baddump: matched, and said so",
       {test::LogiqxDat({{"B", {withExtra(RomOf(h), "status=\"baddump\"")}}})},
       &image,
       0,
       "B",
       true,
       false,
       1,
       true},
      {"baddump in the text layout",
       {test::ClrMameProDat({{"B", {withExtra(RomOf(h), "status baddump")}}})},
       &image,
       0,
       "B",
       true,
       false,
       1,
       true},
      {"baddump on a chip other than the last",
       {test::SoftwareListDat({{"B", badFirst, "b"}})},
       &image,
       0,
       "B",
       true,
       false,
       1,
       true},
      {"a chip loaded other than as it is leaves its area unmatchable",
       {test::SoftwareListDat({{"L", loaded, "l"}})},
       &image,
       0,
       std::nullopt,
       false,
       false,
       0},
      {"attribute names compared whole", {sizex}, &image, 0, "X", true, false, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Database> dbs;
    for (const std::string& text : c.dats) dbs.push_back(Parse(text));
    const std::optional<DatabaseMatch> m = Identify(dbs, *c.file, c.header);
    ASSERT_EQ(m.has_value(), c.name.has_value());
    if (!m) continue;
    EXPECT_EQ(m->Name, *c.name);
    EXPECT_EQ(m->Verified, c.verified);
    EXPECT_EQ(m->WholeFile, c.whole);
    EXPECT_EQ(m->Count, c.count);
    EXPECT_EQ(m->BadDump, c.badDump);
    EXPECT_EQ(m->NoSize, c.noSize);
  }

  // Chips: one part with other bytes under the same CRC-32 fails the whole set.
  Bytes forgedPart = image;
  Bytes second(forgedPart.begin() + half, forgedPart.end());
  KeepCrcChanging(second, 100);
  std::copy(second.begin(), second.end(), forgedPart.begin() + half);
  std::vector<Database> dbs;
  dbs.push_back(Parse(test::SoftwareListDat({{"Chips", chips, "chips"}})));
  EXPECT_TRUE(Identify(dbs, image, 0));
  EXPECT_FALSE(Identify(dbs, forgedPart, 0));
  // The same with the chips' SHA-1s taken afterwards, as a file's reader does: only the parts
  // whose CRC-32s agree are asked for, and a part left unconfirmed matches nothing.
  for (const Bytes* file :
       {static_cast<const Bytes*>(&image), static_cast<const Bytes*>(&forgedPart)}) {
    HashPlan plan = HashPlanFor(dbs, h.Size, 0);
    plan.RangeSha1 = false;
    ImageHashes hashes = HashOf(*file, 0, plan);
    EXPECT_FALSE(MatchImage(dbs, hashes));
    const std::vector<ByteRange> asked = RangesToConfirm(dbs, hashes);
    EXPECT_EQ(asked, (std::vector<ByteRange>{{0, half}, {half, half}}));
    for (const ByteRange& r : asked)
      hashes.SetRangeSha1(
          r,
          HashOf(Bytes(file->begin() + r.Offset, file->begin() + r.Offset + r.Size), 0).Image.Sha1);
    EXPECT_EQ(MatchImage(dbs, hashes).has_value(), file == &image);
  }
  // Nor does an image of another size, though its first parts agree.
  EXPECT_FALSE(Identify(dbs, Bytes(image.begin(), image.end() - 1), 0));
}

TEST(DatabaseRead, ABrokenDatabaseIsToldWithItsLine) {
  const std::string sha1(40, 'a');
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"ClrMamePro cut short", "clrmamepro ( name x )\ngame (\n\tname \"A\"\n\trom ( size 1 crc 1",
       4, "the file ends inside the rom block begun at line 4"},
      {"a quoted text that never ends", "game (\n name \"A\n)\n", 2,
       "a quoted text begins here and never ends"},
      {"a CRC-32 that is not one", "game (\n rom ( size 1 crc 12345G78 )\n)\n", 2,
       "not a CRC-32: 12345G78"},
      {"a SHA-1 too short", "game ( rom ( size 1 crc 1 sha1 abc ) )", 1, "not a SHA-1: abc"},
      {"a CRC-32 of nine digits", "game ( rom ( size 1 crc 123456789 ) )", 1,
       "not a CRC-32: 123456789"},
      {"a hex digit in a decimal size", "game ( rom ( size 12a crc 1 ) )", 1, "not a size: 12a"},
      {"the line after a quoted text of several lines",
       "game (\n name \"A\nB\"\n rom ( size 1 crc 1234567G )\n)\n", 4, "not a CRC-32: 1234567G"},
      {"a stray closing parenthesis", "game ( name x )\n)\n", 2, "a block's name was expected"},
      {"Logiqx XML cut short",
       "<?xml version=\"1.0\"?>\n<datafile>\n  <game name=\"A\">\n    <rom size=\"1\"", 4,
       "not well-formed XML: "},
      {"a bad size in a software list",
       "<softwarelist>\n<software name=\"a\"><part><dataarea name=\"rom\">\n"
       "<rom size=\"12k\" crc=\"1\"/></dataarea></part></software></softwarelist>",
       3, "not a size: 12k"},
      {"XML of another kind", "<html>\n</html>", 1,
       "XML, but neither a datafile nor a software list"},
      {"not a database at all", "just some notes\n", 0, "not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseError error;
    EXPECT_FALSE(ParseDatabase(c.text, "x.dat", error));
    EXPECT_EQ(error.Path, "x.dat");
    EXPECT_EQ(error.Line, c.line);
    EXPECT_TRUE(error.Reason.starts_with(c.reason)) << error.Reason;
  }
}

TEST(DatabaseRead, TheTextLayoutTakesWhatTheWildHolds) {
  // Keys in any order, unknown keys and nested blocks skipped, upper-case hex, a quote kept
  // by a backslash, parentheses inside quotes, other top-level blocks, a nodump entry.
  const Bytes image = Image();
  const Hashes h = HashOf(image, 0).Image;
  std::string upper = Sha1Text(h.Sha1);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", h.Crc32);
  const std::string text =
      "emulator ( name \"x\" )\nresource ( name \"bios\" rom ( name b size 1 crc 0 ) )\n"
      "game (\n\tserial \"SNS-XY\"\n\tinfo ( a ( b c ) d \"(\" )\n"
      "\trom ( crc " +
      std::string(crc) + " sha1 " + upper + " name \"a ) b\" size " + std::to_string(h.Size) +
      " )\n\tname \"Say \\\"Hi\\\" (USA)\"\n)\n"
      "game ( name \"Lost\" rom ( size 5 crc 0 flags nodump ) )\n"
      "game ( name\"Tight\" publisher \"Hi Tech\" )\n";
  std::vector<Database> dbs;
  dbs.push_back(Parse(text));
  ASSERT_EQ(dbs[0].Games.size(), 3u);
  EXPECT_EQ(dbs[0].Roms.size(), 1u);
  EXPECT_EQ(dbs[0].Games[2].Name, "Tight");  // a word ends where a quote begins
  EXPECT_EQ(dbs[0].Games[2].Publisher, "Hi Tech");
  const std::optional<DatabaseMatch> m = Identify(dbs, image, 0);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Name, "Say \"Hi\" (USA)");
  EXPECT_TRUE(m->Verified);
}

TEST(DatabaseSources, TheDefaultFolder) {
  EXPECT_EQ(DefaultDatabaseFolder("/x/data", "/home/u"), "/x/data/vornis/dat/");
  EXPECT_EQ(DefaultDatabaseFolder(nullptr, "/home/u"), "/home/u/.local/share/vornis/dat/");
  EXPECT_EQ(DefaultDatabaseFolder("relative", "/home/u"), "/home/u/.local/share/vornis/dat/");
  EXPECT_EQ(DefaultDatabaseFolder("", nullptr), "");
}

// Without --dat, of the software lists' folder only the Super NES lists are read, not the other
// machines' beside them (Debian's mame-data, where installed).
TEST(DatabaseSources, OnlyTheSuperNesListsOfTheListsFolder) {
  if (!std::filesystem::is_directory(SoftwareListFolder))
    GTEST_SKIP() << SoftwareListFolder << " is absent (apt install mame-data)";
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", "/nonexistent/vornis-test", 1);  // no folder of the user's
  std::vector<DatabaseError> errors;
  const std::vector<std::string> files = DatabaseFiles({}, errors);
  if (saved)
    ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(errors.empty());
  const std::string snes = std::string(SoftwareListFolder) + "/snes.xml";
  EXPECT_NE(std::find(files.begin(), files.end(), snes), files.end());
  for (const std::string& path : files) {
    const std::string name = std::filesystem::path(path).filename();
    EXPECT_TRUE(name.starts_with("snes") && name.ends_with(".xml")) << path;
  }
}

// An entry's board, rom area and texts may sit in any of its parts; areas of other names are
// not the cartridge's image.
TEST(DatabaseRead, ASoftwareEntryIsReadFromAllItsParts) {
  const Bytes image = Image();
  const DatRomText rom = RomOf(HashOf(image, 0).Image);
  const DatRomText other = RomOf(HashOf(Bytes(8192, 7), 0).Image);
  auto romLine = [](const DatRomText& r) {
    return "<rom name=\"a\" size=\"" + std::to_string(r.Size) + "\" crc=\"" + r.Crc + "\" sha1=\"" +
           *r.Sha1 + "\"/>";
  };
  const std::string text =
      "<softwarelist name=\"snes\">\n<software name=\"tj\" cloneof=\"x\">\n"
      "<description>Tom &amp; Jerry (USA)</description><year>1993</year>\n"
      "<info name=\"serial\" value=\"SNS-XY\"/><publisher>Hi &lt;Tech&gt;</publisher>\n"
      "<part name=\"a\"><feature name=\"pcb\" value=\"SHVC-1A0N\"/>"
      "<dataarea name=\"nvram\" size=\"8192\">" +
      romLine(other) +
      "</dataarea></part>\n"
      "<part name=\"b\"><feature name=\"slot\" value=\"hirom\"/>"
      "<feature name=\"slot\" value=\"lorom\"/><dataarea name=\"rom\">" +
      romLine(rom) + "</dataarea></part>\n</software>\n</softwarelist>\n";
  std::vector<Database> dbs;
  dbs.push_back(Parse(text));
  ASSERT_EQ(dbs[0].Games.size(), 1u);
  EXPECT_EQ(dbs[0].Roms.size(), 1u);
  EXPECT_TRUE(dbs[0]
                  .Find(other.Size, static_cast<std::uint32_t>(std::stoul(other.Crc, nullptr, 16)))
                  .empty());
  const std::optional<DatabaseMatch> m = Identify(dbs, image, 0);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Name, "Tom & Jerry (USA)");
  EXPECT_EQ(m->Set, "tj");
  EXPECT_EQ(m->Publisher, "Hi <Tech>");
  EXPECT_EQ(m->Year, "1993");
  EXPECT_EQ(m->Slot, "hirom");
}

// The parser's tree is taken from memory reserved beside the text; a file whose tree outgrows
// it (empty attributes by the hundred thousand) is still read whole, the entries after it too.
TEST(DatabaseRead, ATreeLargerThanItsRoomIsStillRead) {
  const Bytes image = Image();
  std::string attributes;
  for (int i = 0; i < 400000; ++i) attributes += " a=\"\"";
  std::string text = test::LogiqxDat({{"Filler", {RomOf(HashOf(Bytes(10, 1), 0).Image)}},
                                      {"Test Game", {RomOf(HashOf(image, 0).Image)}}});
  const std::size_t game = text.find("<game");
  ASSERT_NE(game, std::string::npos);
  text.insert(text.find('>', game), attributes);
  std::vector<Database> dbs;
  dbs.push_back(Parse(text));
  EXPECT_EQ(dbs[0].Games.size(), 2u);
  const std::optional<DatabaseMatch> m = Identify(dbs, image, 0);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Name, "Test Game");
}

// The list Debian's mame-data ships, where installed: read whole, and a few cartridges found.
TEST(DatabaseRead, TheInstalledSuperNesSoftwareList) {
  const std::string path = std::string(SoftwareListFolder) + "/snes.xml";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent (apt install mame-data)";
  DatabaseError error;
  const std::optional<Database> db = ReadDatabase(path, error);
  ASSERT_TRUE(db) << error.Line << ": " << error.Reason;
  EXPECT_EQ(db->Kind, DatabaseKind::SoftwareList);
  EXPECT_GT(db->Games.size(), 3000u);
  EXPECT_GT(db->ChipSets.size(), 300u);
  struct Known {
    std::int64_t size;
    std::uint32_t crc;
    const char* set;
    const char* slot;
  };
  for (const Known& k :
       {Known{524288, 0xb47f5f20, "smw", "lorom"}, Known{2097152, 0x8b93f566, "sf2", "lorom"}}) {
    SCOPED_TRACE(k.set);
    const std::vector<std::uint32_t> found = db->Find(k.size, k.crc);
    ASSERT_FALSE(found.empty());
    const DatRom& rom = db->Roms[found[0]];
    EXPECT_TRUE(rom.Sha1);
    EXPECT_EQ(db->Games[rom.Game].Set, k.set);
    EXPECT_EQ(db->Games[rom.Game].Slot, k.slot);
  }
  // Listed chip by chip: three chips of 512 KiB.
  bool found = false;
  for (const DatChipSet& set : db->ChipSets)
    found = found || (db->Games[set.Game].Set == "aokidenp" && set.Chips.size() == 3 &&
                      set.Size == 3 * 524288 && set.Chips[1].Crc32 == 0xd07e1be3);
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace vornis
