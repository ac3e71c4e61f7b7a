// The numbers of the databases kept between runs: a run whose image matches none of them
// reads no database; a match reads them whole for the name; a file changed since is read
// again; entries passed over are still told; an index that is not one is none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "db/database_index.h"
#include "db/database_set.h"
#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The default plan names no ranges and no header is fed, so what the callers use is the hashes of
// the bytes taken as one image.
ImageHashes HashesOf(const Bytes& bytes) {
  ImageHasher hasher{HashPlan{}};
  hasher.Feed(bytes);
  return hasher.Finish();
}

// The images differ only in the recipe's Name; the tests rely on that being enough to give each
// its own hashes.
Bytes ImageNamed(const std::string& name) {
  mkimage::ImageRecipe recipe = mkimage::RealImage(CartMapping::LoROM, 4, false);
  recipe.Name = name;
  return mkimage::ImageBytes(recipe);
}

test::DatRomText RomOf(const Bytes& bytes) {
  const Hashes h = HashesOf(bytes).Image;
  return {h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1)};
}

TEST(DatabaseIndex, ARunThatMatchesNothingReadsNoDatabase) {
  test::TempDir dir;
  const Bytes known = ImageNamed("KNOWN"), other = ImageNamed("OTHER"), later = ImageNamed("LATER");
  std::string dat = test::LogiqxDat({{"Known (USA)", {RomOf(known)}}, {"Bad", {RomOf(known)}}});
  const std::string crc = "crc=\"" + RomOf(known).Crc + "\"";
  // Both entries list the same CRC, so the search starts at "Bad"; from the beginning of the text
  // it would spoil the entry of "Known (USA)" instead.
  dat.replace(dat.find(crc, dat.find("Bad")), crc.size(), "crc=\"zz\"");
  ASSERT_TRUE(dir.AddFile("set.dat", dat));
  const std::string index = dir / "cache/vornis/database-numbers";
  const DatabaseOptions options{false, {dir / "set.dat"}};
  {
    // The index file is looked for only once this set is gone, so it may be written as late as the
    // destructor.
    DatabaseSet first(options);
    first.UseIndex(index);
    // The entry with the bad CRC is passed over alone: the database still gives its numbers.
    EXPECT_EQ(first.Numbers().size(), 1u);
    EXPECT_EQ(first.TakeErrors().size(), 1u);  // the bad entry
  }
  ASSERT_TRUE(dir.Exists("cache/vornis/database-numbers"));

  DatabaseSet second(options);
  second.UseIndex(index);
  ASSERT_EQ(second.Numbers().size(), 1u);
  const std::vector<DatabaseError> told = second.TakeErrors();
  ASSERT_EQ(told.size(), 1u) << "an entry passed over is told from the index too";
  EXPECT_EQ(told[0].Path, dir / "set.dat");
  EXPECT_TRUE(told[0].Reason.starts_with("not a crc: zz")) << told[0].Reason;
  // The miss has to be tried before the hit below, since matching the known image reads the
  // database and Loaded() then stays true.
  EXPECT_FALSE(second.Match(HashesOf(other)));
  EXPECT_FALSE(second.Loaded()) << "the database was read for an image it cannot hold";
  const std::optional<DatabaseMatch> m = second.Match(HashesOf(known));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Name, "Known (USA)");
  EXPECT_TRUE(m->Verified);
  EXPECT_TRUE(second.Loaded());
  EXPECT_TRUE(second.TakeErrors().empty()) << "told once a run";

  // Changed since: read again, whatever the index says.
  ASSERT_TRUE(dir.AddFile("set.dat", test::LogiqxDat({{"Later (Japan)", {RomOf(later)}}})));
  DatabaseSet third(options);
  third.UseIndex(index);
  // The index still holds the numbers of the file's old text. Were they used, this image would
  // miss and the known one would still be found.
  const std::optional<DatabaseMatch> l = third.Match(HashesOf(later));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->Name, "Later (Japan)");
  EXPECT_FALSE(third.Match(HashesOf(known)));
}

TEST(DatabaseIndex, AnIndexThatIsNotOneIsNone) {
  Database db;
  db.Path = "/d/set.dat";
  db.FileName = "set.dat";
  db.Roms.push_back(DatRom{1 << 20, 0x12345678, Sha1Digest{}, true, 0, "x"});
  // One chip has no SHA-1 and the other has one, so the round trip must keep an absent digest
  // apart from a present one.
  db.ChipSets.push_back(
      DatChipSet{2, {{{0, 1}, 7, std::nullopt}, {{1, 1}, 8, Sha1Digest{}}}, false, 0});
  db.Index();
  const std::vector<IndexEntry> entries{{IndexKey{1, 2, 3, 4, 5}, {NumbersOf(db, "/d/set.dat")}}};
  const std::string text = IndexText(entries);
  const std::vector<IndexEntry> back = ReadIndexText(text);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Key, (IndexKey{1, 2, 3, 4, 5}));
  ASSERT_EQ(back[0].Numbers.size(), 1u);
  const Database& n = back[0].Numbers[0];
  // The path set on db does not come back through the text.
  EXPECT_EQ(n.Path, "");
  ASSERT_EQ(n.Roms.size(), 1u);
  EXPECT_EQ(n.Roms[0].Crc32, 0x12345678u);
  EXPECT_TRUE(n.Roms[0].BadDump);
  // The database read back answers Find without the test calling Index() on it, as it had to for
  // db.
  EXPECT_EQ(n.Find(1 << 20, 0x12345678).size(), 1u);
  ASSERT_EQ(n.ChipSets.size(), 1u);
  EXPECT_FALSE(n.ChipSets[0].Chips[0].Sha1);
  EXPECT_TRUE(n.ChipSets[0].Chips[1].Sha1);
  // Cut anywhere, or of another version: nothing.
  for (std::size_t cut = 0; cut < text.size(); cut += 7)
    EXPECT_TRUE(ReadIndexText(std::string_view(text).substr(0, cut)).empty()) << cut;
  // The first '2' in the text is taken to be the version's digit; a 2 written ahead of it would
  // make this spoil something else.
  std::string other = text;
  other[other.find('2')] = '9';
  EXPECT_TRUE(ReadIndexText(other).empty());
}

}  // namespace
}  // namespace vornis
