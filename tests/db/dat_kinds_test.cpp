// The DATs collectors download as they come: zipped and compressed, several software lists in
// one file, entries without a size, one bad entry among good ones, header-skipper files beside
// them, and files built to cost memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "db/database_set.h"
#include "db/match.h"
#include "db/read_database.h"
#include "tests/support/archive_maker.h"
#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::DatGameText;
using test::DatRomText;
using Bytes = std::vector<std::uint8_t>;

Hashes HashesOf(const Bytes& bytes) {
  ImageHasher hasher{HashPlan{}};
  hasher.Feed(bytes);
  return hasher.Finish().Image;
}

ImageHashes ImageHashesOf(const Bytes& bytes) {
  ImageHasher hasher{HashPlan{}};
  hasher.Feed(bytes);
  return hasher.Finish();
}

DatRomText RomOf(const Bytes& bytes) {
  const Hashes h = HashesOf(bytes);
  return DatRomText{h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1)};
}

Bytes ImageNumber(int n) {
  mkimage::ImageRecipe recipe = mkimage::RealImage(CartMapping::LoROM, 4, false);
  recipe.Name = "GAME " + std::to_string(n);
  return mkimage::ImageBytes(recipe);
}

std::vector<Database> ReadAll(const std::string& path, std::vector<DatabaseError>& errors) {
  return ReadDatabases(path, errors);
}

std::string Joined(const std::vector<DatabaseError>& errors) {
  std::string out;
  for (const DatabaseError& e : errors)
    out += e.Path + ":" + std::to_string(e.Line) + ": " + e.Reason + (e.Note ? " (note)\n" : "\n");
  return out;
}

// One bad entry, in each layout, passes over that entry alone, told with its line; the entry
// after it still matches.
TEST(DatKinds, OneBadEntryIsPassedOverAndTheRestUsed) {
  const Bytes good = ImageNumber(1);
  const DatRomText rom = RomOf(good);
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* reason;
  };
  const std::string logiqx = test::LogiqxDat({{"Bad", {rom}}, {"Good", {rom}}});
  std::string badCrc = logiqx;
  badCrc.replace(badCrc.find(rom.Crc), rom.Crc.size(), "12345G78");
  std::string clr = test::ClrMameProDat({{"Bad", {rom}}, {"Good", {rom}}});
  clr.replace(clr.find("size " + std::to_string(rom.Size)), 5 + std::to_string(rom.Size).size(),
              "size -5");
  std::string list = test::SoftwareListDat({{"Bad", {rom}, "bad"}, {"Good", {rom}, "good"}});
  list.replace(list.find(*rom.Sha1), rom.Sha1->size(), "abc");
  const Case cases[] = {
      {"a CRC-32 that is not one", badCrc, 7, "not a crc: 12345G78"},
      {"a size below zero", clr, 9, "not a size: -5"},
      {"a SHA-1 too short", list, 11, "not a sha1: abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseError error;
    std::vector<Database> dbs;
    const std::optional<Database> db = ParseDatabase(c.text, "x.dat", error);
    ASSERT_TRUE(db) << error.Reason;
    ASSERT_EQ(db->Skipped.size(), 1u);
    EXPECT_EQ(db->Skipped[0].Path, "x.dat");
    EXPECT_EQ(db->Skipped[0].Line, c.line);
    EXPECT_EQ(db->Skipped[0].Reason, std::string(c.reason) + std::string(SkippedEntry));
    EXPECT_TRUE(db->Skipped[0].Note);
    dbs.push_back(*db);
    const std::optional<DatabaseMatch> m = MatchImage(dbs, ImageHashesOf(good));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Name, "Good");
  }
}

// A file cut short keeps the entries before the fault, all but the one it cut.
TEST(DatKinds, AFileCutShortKeepsWhatCameBefore) {
  const Bytes first = ImageNumber(1), second = ImageNumber(2);
  const std::string whole =
      test::LogiqxDat({{"First", {RomOf(first)}}, {"Second", {RomOf(second)}}});
  const std::string cut = whole.substr(0, whole.find("Second.sfc"));
  DatabaseError error;
  const std::optional<Database> db = ParseDatabase(cut, "cut.dat", error);
  ASSERT_TRUE(db) << error.Reason;
  ASSERT_EQ(db->Games.size(), 1u);
  EXPECT_EQ(db->Games[0].Name, "First");
  ASSERT_EQ(db->Skipped.size(), 1u);
  EXPECT_TRUE(db->Skipped[0].Reason.starts_with("not well-formed XML: ")) << db->Skipped[0].Reason;
  EXPECT_TRUE(db->Skipped[0].Reason.ends_with("the rest of the file is not read"));
  EXPECT_EQ(db->Skipped[0].Line, 11);
}

// The archives a DAT is downloaded in, and MAME's output of several lists at once.
TEST(DatKinds, ZippedCompressedAndSeveralListsInOne) {
  test::TempDir dir;
  const Bytes a = ImageNumber(1), b = ImageNumber(2);
  const std::string dat = test::LogiqxDat({{"Game A", {RomOf(a)}}});
  const auto items = [&](const std::string& name) {
    return std::vector<test::ArchiveItem>{
        {"readme.txt", Bytes{'h', 'i', '\n'}},
        {name, Bytes(dat.begin(), dat.end())},
    };
  };
  ASSERT_TRUE(test::MakeArchive(dir / "nointro.zip", test::ArchiveKind::Zip, items("a.dat")));
  ASSERT_TRUE(test::MakeArchive(dir / "nointro.7z", test::ArchiveKind::SevenZip, items("a.dat")));
  ASSERT_TRUE(test::MakeArchive(dir / "a.dat.gz", test::ArchiveKind::Gzip,
                                {{"a.dat", Bytes(dat.begin(), dat.end())}}));
  for (const char* name : {"nointro.zip", "nointro.7z", "a.dat.gz"}) {
    SCOPED_TRACE(name);
    std::vector<DatabaseError> errors;
    std::vector<Database> dbs = ReadAll(dir / name, errors);
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    ASSERT_EQ(dbs.size(), 1u);
    const std::optional<DatabaseMatch> m = MatchImage(dbs, ImageHashesOf(a));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Name, "Game A");
  }

  std::string one = test::SoftwareListDat({{"Game A", {RomOf(a)}, "gamea"}});
  std::string two = test::SoftwareListDat({{"Game B", {RomOf(b)}, "gameb"}});
  const auto body = [](const std::string& list) {
    return list.substr(list.find("<softwarelist "));
  };
  const std::string lists =
      "<?xml version=\"1.0\"?>\n<softwarelists>\n" + body(one) + body(two) + "</softwarelists>\n";
  DatabaseError error;
  std::vector<Database> dbs;
  std::optional<Database> db = ParseDatabase(lists, "lists.xml", error);
  ASSERT_TRUE(db) << error.Line << ": " << error.Reason;
  dbs.push_back(std::move(*db));
  for (const auto& [image, name] : {std::pair(&a, "Game A"), std::pair(&b, "Game B")}) {
    const std::optional<DatabaseMatch> m = MatchImage(dbs, ImageHashesOf(*image));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Name, name);
  }
}

// A ClrMamePro entry with a CRC-32 alone matches by it and says the database gave no size; a
// bad dump says so; a clone names its parent.
TEST(DatKinds, SizelessEntriesBadDumpsAndParents) {
  const Bytes a = ImageNumber(1), b = ImageNumber(2), c = ImageNumber(3);
  const Hashes ha = HashesOf(a);
  const std::string clr = "clrmamepro ( name \"Meta\" )\ngame ( name \"Sizeless\" rom ( crc " +
                          Crc32Text(ha.Crc32) + " ) )\n";
  std::string logiqx = test::LogiqxDat({{"Parent", {RomOf(b)}}, {"Clone", {RomOf(c)}}});
  logiqx.replace(logiqx.find("<game name=\"Clone\""), 18,
                 "<game name=\"Clone\" cloneof=\"Parent\"");
  logiqx.replace(logiqx.find("Parent.sfc\""), 11, "Parent.sfc\" status=\"baddump\"");
  std::vector<Database> dbs;
  for (const auto& [text, name] : {std::pair(clr, "meta.dat"), std::pair(logiqx, "pc.dat")}) {
    DatabaseError error;
    std::optional<Database> db = ParseDatabase(text, name, error);
    ASSERT_TRUE(db) << error.Line << ": " << error.Reason;
    dbs.push_back(std::move(*db));
  }
  const std::optional<DatabaseMatch> sizeless = MatchImage(dbs, ImageHashesOf(a));
  ASSERT_TRUE(sizeless);
  EXPECT_EQ(sizeless->Name, "Sizeless");
  EXPECT_TRUE(sizeless->NoSize);
  EXPECT_FALSE(sizeless->Verified);
  // Nor does a sizeless entry match an image of another CRC-32.
  const std::optional<DatabaseMatch> bad = MatchImage(dbs, ImageHashesOf(b));
  ASSERT_TRUE(bad);
  EXPECT_TRUE(bad->BadDump);
  EXPECT_TRUE(bad->Parent.empty());
  const std::optional<DatabaseMatch> clone = MatchImage(dbs, ImageHashesOf(c));
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->Parent, "Parent");
  EXPECT_FALSE(clone->NoSize);
}

// Beside the DATs: a header-skipper file for the copier header is passed over without a word,
// one for another header with a note; a FIFO is never opened. None fails the run.
TEST(DatKinds, SkipperFilesAndFifosInTheFolder) {
  test::TempDir dir;
  const Bytes a = ImageNumber(1);
  ASSERT_TRUE(dir.AddDir("dat"));
  ASSERT_TRUE(dir.AddFile("dat/a.dat", test::LogiqxDat({{"Game A", {RomOf(a)}}})));
  ASSERT_TRUE(dir.AddFile("dat/snes.xml",
                          "<?xml version=\"1.0\"?>\n<detector><name>Super NES</name>"
                          "<rule start_offset=\"200\"><data offset=\"8\" value=\"AABB04\"/>"
                          "</rule></detector>\n"));
  ASSERT_TRUE(dir.AddFile("dat/nes.xml",
                          "<?xml version=\"1.0\"?>\n<detector><name>NES</name>"
                          "<rule start_offset=\"10\"><data offset=\"0\" value=\"4E45531A\"/>"
                          "</rule></detector>\n"));
  const std::string fifo = dir / "dat/pipe.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A writer waits for a reader: were the FIFO opened and closed, it would be let go and
  // killed by its write.
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    ::_exit(fd >= 0 && ::write(fd, "x", 1) == 1 ? 0 : 1);
  }
  DatabaseSet set(DatabaseOptions{false, {dir / "dat"}});
  ASSERT_EQ(set.Databases().size(), 1u);
  const std::vector<DatabaseError> told = set.TakeErrors();
  ASSERT_EQ(told.size(), 1u) << Joined(told);
  EXPECT_EQ(told[0].Path, dir / "dat/nes.xml");
  EXPECT_TRUE(told[0].Note);
  EXPECT_TRUE(told[0].Reason.starts_with("a header-skipper file for a header")) << told[0].Reason;
  EXPECT_FALSE(set.HadErrors());

  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int status = 0;
  EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the FIFO was opened";
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  if (reader >= 0) ::close(reader);

  // Named on its own, a FIFO is refused without being opened.
  std::vector<DatabaseError> errors;
  EXPECT_TRUE(ReadAll(fifo, errors).empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Reason, "not a regular file");
}

// What would cost memory out of all proportion is refused or passed over: more elements than
// any real database holds, chips whose sizes add up past any file (a signed overflow before).
TEST(DatKinds, MemoryAndSizesStayBounded) {
  std::string many = "<?xml version=\"1.0\"?>\n<datafile>\n";
  for (int i = 0; i < 1'000'001; ++i) many += "<a/>";
  many += "</datafile>\n";
  DatabaseError error;
  EXPECT_FALSE(ParseDatabase(many, "many.dat", error));
  EXPECT_EQ(error.Reason, "too many entries (1000002)");

  const Bytes a = ImageNumber(1);
  std::string list =
      "<softwarelist name=\"x\">\n<software name=\"huge\"><part>"
      "<dataarea name=\"rom\">\n";
  for (int i = 0; i < 40'000; ++i)
    list += "<rom size=\"0x1000000000000\" crc=\"0\" offset=\"0\"/>\n";
  list += "</dataarea></part></software>\n";
  const std::string good = test::SoftwareListDat({{"Game A", {RomOf(a)}, "gamea"}});
  list += good.substr(good.find("  <software "));
  std::optional<Database> db = ParseDatabase(list, "huge.xml", error);
  ASSERT_TRUE(db) << error.Line << ": " << error.Reason;
  ASSERT_EQ(db->Skipped.size(), 1u);
  EXPECT_EQ(db->Skipped[0].Line, 4);  // the second chip: past 2^48
  EXPECT_TRUE(db->Skipped[0].Reason.starts_with("the chips add up to more than any file holds"));
  std::vector<Database> dbs;
  dbs.push_back(std::move(*db));
  EXPECT_TRUE(MatchImage(dbs, ImageHashesOf(a)));
}

}  // namespace
}  // namespace vornis
