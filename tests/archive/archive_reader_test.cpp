// Archives as the program reads them: what is an archive, its members, one member's bytes, and
// every way a member is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <cstring>
#include <fstream>

#include "archive/archive_listing.h"
#include "archive/member_reader.h"
#include "archive/member_walk.h"
#include "tests/support/archive_maker.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::ArchiveItem;
using test::ArchiveKind;
using test::Bytes;

Bytes Image(std::int64_t size, bool header) {
  mkimage::ImageRecipe r;
  r.Size = size;
  r.CopierHeader = header;
  return mkimage::ImageBytes(r);
}

// The whole member through the reader, in pieces of an odd size.
std::string ReadMember(const std::string& path, const ArchiveListing& listing,
                       const ArchiveMember& m, Bytes& out) {
  MemberReader reader;
  if (!reader.Open(path, listing.Identity, m)) return reader.Error();
  std::uint8_t piece[5000];
  for (long n; (n = reader.Read(piece, sizeof piece)) != 0;) {
    if (n < 0) return reader.Error();
    out.insert(out.end(), piece, piece + n);
  }
  return {};
}

TEST(ArchiveReader, ListsRegularFilesInArchiveOrderAndReadsEachByteForByte) {
  test::TempDir dir;
  const Bytes smc = Image(0x20000 + 512, true), mgd = Image(0x18000, false);
  const std::vector<ArchiveItem> items = {
      {.Path = "b/", .Data = {}, .Directory = true},
      {.Path = "b/GAME.SMC", .Data = smc, .Time = 1600000000},
      {.Path = "../../x.sfc", .Data = mgd},
      {.Path = "/abs.sfc", .Data = Bytes{1, 2, 3}},
      {.Path = "a\x1b[2J.txt", .Data = Bytes{}},
  };
  const struct {
    ArchiveKind kind;
    const char* name;
  } kinds[] = {{ArchiveKind::Zip, "a.zip"},
               {ArchiveKind::ZipStored, "s.zip"},
               {ArchiveKind::SevenZip, "a.7z"},
               {ArchiveKind::Tar, "a.tar"},
               {ArchiveKind::TarGz, "a.tgz"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(test::MakeArchive(dir / k.name, k.kind, items));
    EXPECT_TRUE(IsArchive(dir / k.name));
    const ArchiveListing l = ListArchive(dir / k.name);
    ASSERT_TRUE(l.IsArchive);
    EXPECT_EQ(l.Error, "");
    ASSERT_EQ(l.Members.size(), 4u);
    const char* order[] = {"b/GAME.SMC", "../../x.sfc", "/abs.sfc", "a\x1b[2J.txt"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(l.Members[i].Path, order[i]);
    EXPECT_EQ(l.Members[0].Size, static_cast<std::int64_t>(smc.size()));
    EXPECT_EQ(l.Members[0].Time, 1600000000);
    EXPECT_EQ(l.Members[3].Size, 0);
    for (std::size_t i = 0; i < 3; ++i) {
      Bytes got;
      EXPECT_EQ(ReadMember(dir / k.name, l, l.Members[i], got), "");
      EXPECT_EQ(got, items[i + 1].Data) << l.Members[i].Path;
    }
  }
}

// Names stated as UTF-8 (a zip's flag, 7z's UTF-16, pax path records) are listed as their UTF-8
// bytes, names in no stated character set as their bytes, and every member opens by its name:
// read straight from a zip, through libarchive's walk for a zip member the zip reader does not
// decompress, and for a zip, 7z or tar libarchive lists.
TEST(ArchiveReader, MembersNamedBeyondAsciiAreListedAsStoredAndOpenByThatName) {
  test::TempDir dir;
  const std::string japanese = "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0/\xe3\x83\x9e\xe3\x83\xaa.sfc";
  const std::string accented =
      "Pok\xc3\xa9mon \xc3\x89"
      "dition.smc";
  const Bytes first = Image(0x8000 + 512, true), second = Image(0x8000, false);
  const std::vector<ArchiveItem> items = {{.Path = japanese, .Data = first},
                                          {.Path = accented, .Data = second}};
  const std::vector<std::string> paths = {japanese, accented};

  // The zip writer's zips: marked names, one from MS-DOS with "\", one of code page 437 bytes.
  ASSERT_TRUE(test::MakeArchive(dir / "member.bz2", ArchiveKind::Bzip2,
                                {{.Path = "member", .Data = second}}));
  test::ZipEntryPlan dos;
  dos.Name = "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\\\xe3\x83\x9e\xe3\x83\xaa.sfc";
  dos.Flags = 0x0800;
  dos.Needed = 20;
  dos.Data = first;
  dos.Method = 8;
  test::ZipEntryPlan bzip2;
  bzip2.Name = accented;
  bzip2.Flags = 0x0800;
  bzip2.Method = 12;
  bzip2.Data = test::ReadBytes(dir / "member.bz2");
  bzip2.Crc = static_cast<std::uint32_t>(crc32(0, second.data(), static_cast<uInt>(second.size())));
  bzip2.LocalSize = bzip2.CentralSize = static_cast<std::uint32_t>(second.size());
  test::ZipEntryPlan cp437;
  cp437.Name = "CAF\x82\\X.SMC";
  cp437.Needed = 20;
  cp437.Data = first;
  test::ZipPlan own;
  own.Entries = {dos, bzip2, cp437};
  const auto written = [&](const char* name, const test::ZipPlan& plan) {
    const Bytes b = test::MakeZip(plan);
    return dir.AddFile(name, std::string(b.begin(), b.end()));
  };
  ASSERT_TRUE(written("own.zip", own));
  test::ZipPlan leftAlone = own;
  leftAlone.Comment = Bytes(17000, 'c');  // its end record too far back for the zip reader
  ASSERT_TRUE(written("left.zip", leftAlone));
  const std::vector<std::string> ownPaths = {japanese, accented, "CAF\x82\\X.SMC"};
  const std::vector<Bytes> ownData = {first, second, first};

  const struct {
    const char* name;
    ArchiveKind kind;
    std::vector<std::string> paths;
    std::vector<Bytes> data;
  } archives[] = {
      {"a.zip", ArchiveKind::Zip, paths, {first, second}},
      {"s.zip", ArchiveKind::ZipStored, paths, {first, second}},
      {"a.7z", ArchiveKind::SevenZip, paths, {first, second}},
      {"a.tar", ArchiveKind::Tar, paths, {first, second}},
      {"a.tgz", ArchiveKind::TarGz, paths, {first, second}},
      {"own.zip", ArchiveKind::Zip, ownPaths, ownData},
      {"left.zip", ArchiveKind::Zip, ownPaths, ownData},
  };
  for (const auto& a : archives) {
    SCOPED_TRACE(a.name);
    const std::string path = dir / a.name;
    if (!dir.Exists(a.name)) {
      ASSERT_TRUE(test::MakeArchive(path, a.kind, items, {}, test::NameText::AsUtf8));
    }
    const ArchiveListing l = ListArchive(path);
    ASSERT_TRUE(l.IsArchive);
    EXPECT_EQ(l.Error, "");
    ASSERT_EQ(l.Members.size(), a.paths.size());
    for (std::size_t i = 0; i < a.paths.size(); ++i) {
      EXPECT_EQ(l.Members[i].Path, a.paths[i]);
      Bytes got;
      EXPECT_EQ(ReadMember(path, l, l.Members[i], got), "");
      EXPECT_EQ(got, a.data[i]);
    }
  }
}

TEST(ArchiveReader, OneCompressedFileIsAnArchiveOfOneMember) {
  test::TempDir dir;
  const Bytes mgd = Image(0x18000, false);
  ASSERT_TRUE(test::MakeArchive(dir / "GAME.MGD.gz", ArchiveKind::Gzip,
                                {{.Path = "GAME.MGD", .Data = mgd}}));
  const ArchiveListing l = ListArchive(dir / "GAME.MGD.gz");
  ASSERT_TRUE(l.IsArchive);
  ASSERT_EQ(l.Members.size(), 1u);
  EXPECT_EQ(l.Members[0].Size, static_cast<std::int64_t>(mgd.size()));
  Bytes got;
  EXPECT_EQ(ReadMember(dir / "GAME.MGD.gz", l, l.Members[0], got), "");
  EXPECT_EQ(got, mgd);
}

TEST(ArchiveReader, FilesThatAreNoArchiveAreToldByContentNotName) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("IMAGE.ZIP", mkimage::ImageRecipe{}));
  ASSERT_TRUE(dir.AddFile("zeros.tar", std::string(0x8000, '\0')));  // reads as an empty tar
  ASSERT_TRUE(dir.AddFile("empty.zip", ""));
  ASSERT_TRUE(dir.AddFile("text.7z", "not an archive at all\n"));
  ASSERT_TRUE(dir.AddDir("folder.zip"));
  ASSERT_EQ(::mkfifo((dir / "fifo.zip").c_str(), 0600), 0);
  ASSERT_TRUE(
      test::MakeArchive(dir / "archive.bin", ArchiveKind::Zip, {{.Path = "A", .Data = Bytes{1}}}));
  for (const char* name :
       {"IMAGE.ZIP", "zeros.tar", "empty.zip", "text.7z", "folder.zip", "fifo.zip"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsArchive(dir / name));
    const ArchiveListing l = ListArchive(dir / name);
    EXPECT_FALSE(l.IsArchive);
    EXPECT_EQ(l.Error, "");
  }
  EXPECT_TRUE(IsArchive(dir / "archive.bin"));
}

// Files are offered to the reader only when their bytes may be an archive's: every layout and
// compression it takes must still be told, also behind a program or an image.
TEST(ArchiveReader, EveryLayoutAndCompressionReadIsToldByItsBytes) {
  test::TempDir dir;
  const Bytes image = Image(0x8000 + 512, true);
  const std::vector<ArchiveItem> one = {{.Path = "GAME.SMC", .Data = image}};
  const struct {
    ArchiveKind kind;
    const char* name;
  } kinds[] = {{ArchiveKind::Zip, "a.zip"},      {ArchiveKind::SevenZip, "a.7z"},
               {ArchiveKind::Tar, "pax.tar"},    {ArchiveKind::TarV7, "v7.tar"},
               {ArchiveKind::TarGnu, "gnu.tar"}, {ArchiveKind::Ar, "a.a"},
               {ArchiveKind::Iso9660, "a.iso"},  {ArchiveKind::Gzip, "a.gz"},
               {ArchiveKind::TarBzip2, "a.tbz"}, {ArchiveKind::TarXz, "a.txz"},
               {ArchiveKind::TarZstd, "a.tzst"}, {ArchiveKind::TarLz4, "a.tlz4"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(test::MakeArchive(dir / k.name, k.kind, one));
    EXPECT_TRUE(IsArchive(dir / k.name));
    const ArchiveListing l = ListArchive(dir / k.name);
    ASSERT_TRUE(l.IsArchive);
    ASSERT_EQ(l.Members.size(), 1u);
    Bytes got;
    EXPECT_EQ(ReadMember(dir / k.name, l, l.Members[0], got), "");
    EXPECT_EQ(got, image);
  }

  // A zip found by its end record, after bytes that are no signature: an image in front, and
  // a file large enough that only its start and end are looked at.
  ASSERT_TRUE(test::MakeArchive(dir / "plain.zip", ArchiveKind::ZipStored, one));
  const Bytes zip = test::ReadBytes(dir / "plain.zip");
  for (const std::size_t front : {std::size_t{0x8000 + 512}, std::size_t{0x100000}}) {
    SCOPED_TRACE(front);
    Bytes joined = Image(static_cast<std::int64_t>(front), front % 0x8000 != 0);
    joined.insert(joined.end(), zip.begin(), zip.end());
    ASSERT_TRUE(dir.AddFile("behind.bin", std::string(joined.begin(), joined.end())));
    EXPECT_TRUE(IsArchive(dir / "behind.bin"));
  }
}

// A rar archive (the layout of versions 1.5 to 4) of files stored as they are, written block by
// block: the marker, the archive header, a file header before each file's bytes, the end.
Bytes StoredRar(const std::vector<ArchiveItem>& items) {
  Bytes out{'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
  auto put16 = [](Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
  };
  // Each header's first two bytes: the low half of the CRC-32 of the rest of it.
  auto block = [&](const Bytes& rest) {
    const auto crc =
        static_cast<std::uint32_t>(::crc32(0L, rest.data(), static_cast<uInt>(rest.size())));
    put16(out, crc & 0xFFFF);
    out.insert(out.end(), rest.begin(), rest.end());
  };
  Bytes archive{0x73};
  put16(archive, 0);   // flags
  put16(archive, 13);  // header size
  put16(archive, 0);
  put32(archive, 0);
  block(archive);
  for (const ArchiveItem& item : items) {
    Bytes file{0x74};
    put16(file, 0x8000);  // the packed size follows the header
    put16(file, static_cast<std::uint32_t>(32 + item.Path.size()));
    put32(file, static_cast<std::uint32_t>(item.Data.size()));  // packed
    put32(file, static_cast<std::uint32_t>(item.Data.size()));  // unpacked
    file.push_back(0);                                          // written on MS-DOS
    put32(file, static_cast<std::uint32_t>(
                    ::crc32(0L, item.Data.data(), static_cast<uInt>(item.Data.size()))));
    put32(file, (44u << 25) | (1u << 21) | (1u << 16));  // 2024-01-01 00:00:00
    file.push_back(20);                                  // version needed: 2.0
    file.push_back(0x30);                                // stored
    put16(file, static_cast<std::uint32_t>(item.Path.size()));
    put32(file, 0x20);  // archive attribute
    file.insert(file.end(), item.Path.begin(), item.Path.end());
    block(file);
    out.insert(out.end(), item.Data.begin(), item.Data.end());
  }
  Bytes end{0x7B};
  put16(end, 0x4000);
  put16(end, 7);
  block(end);
  return out;
}

TEST(ArchiveReader, ARarArchiveIsRead) {
  test::TempDir dir;
  const Bytes image = Image(0x8000 + 512, true);
  const Bytes other = Image(0x10000, false);
  const Bytes rar =
      StoredRar({{.Path = "GAME.SMC", .Data = image}, {.Path = "set\\OTHER.MGD", .Data = other}});
  ASSERT_TRUE(dir.AddFile("games.rar", std::string(rar.begin(), rar.end())));
  EXPECT_TRUE(IsArchive(dir / "games.rar"));
  const ArchiveListing l = ListArchive(dir / "games.rar");
  ASSERT_TRUE(l.IsArchive);
  EXPECT_EQ(l.Error, "");
  ASSERT_EQ(l.Members.size(), 2u);
  EXPECT_EQ(l.Members[0].Path, "GAME.SMC");
  EXPECT_EQ(l.Members[1].Size, static_cast<std::int64_t>(other.size()));
  Bytes got;
  EXPECT_EQ(ReadMember(dir / "games.rar", l, l.Members[0], got), "");
  EXPECT_EQ(got, image);
  got.clear();
  EXPECT_EQ(ReadMember(dir / "games.rar", l, l.Members[1], got), "");
  EXPECT_EQ(got, other);
}

TEST(ArchiveReader, RefusesWhatItMustNotReadBeforeReadingIt) {
  test::TempDir dir;
  // 2 GiB of zeros in a few megabytes; and a member whose keys are unknown.
  ASSERT_TRUE(test::MakeArchive(dir / "bomb.zip", ArchiveKind::Zip,
                                {{.Path = "ZEROS.SMC", .Data = {}, .Zeros = std::int64_t{2} << 30},
                                 {.Path = "SMALL.SMC", .Data = Image(0x8000 + 512, true)}}));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "bomb.zip").c_str(), &st), 0);
  EXPECT_LT(st.st_size, 16 << 20);
  ArchiveListing l = ListArchive(dir / "bomb.zip");
  ASSERT_EQ(l.Members.size(), 2u);
  EXPECT_TRUE(l.Members[0].TooLarge());
  Bytes got;
  EXPECT_EQ(ReadMember(dir / "bomb.zip", l, l.Members[0], got), TooLargeReason);
  EXPECT_EQ(ReadMember(dir / "bomb.zip", l, l.Members[1], got), "");

  ASSERT_TRUE(test::MakeArchive(dir / "locked.zip", ArchiveKind::Zip,
                                {{.Path = "GAME.SMC", .Data = Image(0x8000 + 512, true)}},
                                "secret"));
  l = ListArchive(dir / "locked.zip");
  ASSERT_EQ(l.Members.size(), 1u);
  EXPECT_TRUE(l.Members[0].Encrypted);
  EXPECT_EQ(ReadMember(dir / "locked.zip", l, l.Members[0], got), EncryptedReason);
}

// The member through the reader to its end, counted, not kept.
std::string CountMember(const std::string& path, const ArchiveListing& listing,
                        const ArchiveMember& m, std::int64_t& count) {
  MemberReader reader;
  if (!reader.Open(path, listing.Identity, m)) return reader.Error();
  std::vector<std::uint8_t> piece(1 << 16);
  count = 0;
  for (long n; (n = reader.Read(piece.data(), piece.size())) != 0; count += n)
    if (n < 0) return reader.Error();
  return {};
}

// No cartridge is larger than 64 MiB: a member of that size is read, one byte more is too large,
// whether the archive states the size (a zip) or the member must be measured (a gzip).
TEST(ArchiveReader, AMemberOfUpTo64MiBIsReadAndOneByteMoreIsTooLarge) {
  test::TempDir dir;
  constexpr std::int64_t Cap = std::int64_t{64} << 20;
  for (const ArchiveKind kind : {ArchiveKind::Zip, ArchiveKind::Gzip}) {
    for (const std::int64_t size : {std::int64_t{48} << 20, Cap, Cap + 1}) {
      SCOPED_TRACE(testing::Message() << (kind == ArchiveKind::Zip ? "zip " : "gzip ") << size);
      const std::string path = dir / "big";
      // Not zeros: a gzip of zeros reads as an empty tar.
      ASSERT_TRUE(test::MakeArchive(
          path, kind, {{.Path = "BIG.SMC", .Data = Bytes(static_cast<std::size_t>(size), 0x5A)}}));
      const ArchiveListing l = ListArchive(path);
      ASSERT_EQ(l.Members.size(), 1u) << l.Error;
      EXPECT_EQ(l.Members[0].TooLarge(), size > Cap);
      std::int64_t count = 0;
      EXPECT_EQ(CountMember(path, l, l.Members[0], count), size > Cap ? TooLargeReason : "");
      if (size <= Cap) {
        EXPECT_EQ(count, size);
      }
      // The same on the walk that reads the archive front to back.
      MemberWalk walk;
      ASSERT_TRUE(walk.Open(path)) << walk.Error();
      const ArchiveMember* m = walk.Next();
      ASSERT_NE(m, nullptr) << walk.Error();
      EXPECT_EQ(m->TooLarge(), size > Cap);
    }
  }
}

// Bytes of the file at path, to be damaged.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ArchiveReader, DamageIsAFaultOfTheMemberItReachesAndTheMembersBeforeItStayReadable) {
  test::TempDir dir;
  const Bytes first = Image(0x8000, false);
  Bytes second = Image(0x40000, false);
  ASSERT_TRUE(test::MakeArchive(
      dir / "good.zip", ArchiveKind::ZipStored,
      {{.Path = "FIRST.MGD", .Data = first}, {.Path = "SECOND.MGD", .Data = second}}));
  const std::string whole = FileText(dir / "good.zip");
  ASSERT_TRUE(dir.AddFile("cut.zip", whole.substr(0, whole.size() / 2)));
  const ArchiveListing l = ListArchive(dir / "cut.zip");
  ASSERT_TRUE(l.IsArchive);
  Bytes got;
  ASSERT_GE(l.Members.size(), 1u);
  EXPECT_EQ(ReadMember(dir / "cut.zip", l, l.Members[0], got), "");
  EXPECT_EQ(got, first);
  // The second member is either cut from the listing with a fault, or fails when read.
  if (l.Members.size() == 1) {
    EXPECT_NE(l.Error, "");
  } else {
    got.clear();
    EXPECT_NE(ReadMember(dir / "cut.zip", l, l.Members[1], got), "");
  }

  // A byte of stored data changed: the member's check value no longer agrees.
  std::string flipped = whole;
  flipped[whole.find("SECOND.MGD") + 100] ^= 0x55;
  ASSERT_TRUE(dir.AddFile("flipped.zip", flipped));
  const ArchiveListing f = ListArchive(dir / "flipped.zip");
  ASSERT_EQ(f.Members.size(), 2u);
  got.clear();
  const std::string fault = ReadMember(dir / "flipped.zip", f, f.Members[1], got);
  EXPECT_TRUE(fault.starts_with("damaged archive")) << fault;
}

TEST(ArchiveReader, AMemberThatYieldsMoreOrLessThanItsStatedSizeIsAFault) {
  test::TempDir dir;
  ASSERT_TRUE(test::MakeArchive(dir / "a.zip", ArchiveKind::ZipStored,
                                {{.Path = "GAME.MGD", .Data = Image(0x10000, false)}}));
  ArchiveListing l = ListArchive(dir / "a.zip");
  ASSERT_EQ(l.Members.size(), 1u);
  Bytes got;
  ArchiveMember lies = l.Members[0];
  lies.Size = 0x8000;
  EXPECT_EQ(ReadMember(dir / "a.zip", l, lies, got), "holds more than its stated size");
  lies.Size = 0x18000;
  got.clear();
  EXPECT_EQ(ReadMember(dir / "a.zip", l, lies, got), "holds less than its stated size");
}

TEST(ArchiveReader, AnArchiveReplacedSinceItWasListedIsNotReadAsTheOneListed) {
  test::TempDir dir;
  ASSERT_TRUE(
      test::MakeArchive(dir / "a.zip", ArchiveKind::Zip, {{.Path = "A", .Data = Bytes{1}}}));
  const ArchiveListing l = ListArchive(dir / "a.zip");
  ASSERT_TRUE(
      test::MakeArchive(dir / "b.zip", ArchiveKind::Zip, {{.Path = "B", .Data = Bytes{2}}}));
  ASSERT_EQ(::rename((dir / "b.zip").c_str(), (dir / "a.zip").c_str()), 0);
  Bytes got;
  EXPECT_EQ(ReadMember(dir / "a.zip", l, l.Members[0], got), ArchiveChangedReason);

  // Written over in place (the same file, other contents), an archive read through libarchive
  // is not the one listed either, though its member has the same name.
  ASSERT_TRUE(
      test::MakeArchive(dir / "a.7z", ArchiveKind::SevenZip, {{.Path = "A", .Data = Bytes{1}}}));
  const ArchiveListing seven = ListArchive(dir / "a.7z");
  ASSERT_EQ(seven.Members.size(), 1u);
  ASSERT_TRUE(test::MakeArchive(dir / "b.7z", ArchiveKind::SevenZip,
                                {{.Path = "A", .Data = Image(0x8000, false)}}));
  const Bytes other = test::ReadBytes(dir / "b.7z");
  {
    std::ofstream over(dir / "a.7z", std::ios::binary | std::ios::trunc);
    over.write(reinterpret_cast<const char*>(other.data()),
               static_cast<std::streamsize>(other.size()));
  }
  got.clear();
  EXPECT_EQ(ReadMember(dir / "a.7z", seven, seven.Members[0], got), ArchiveChangedReason);
}

}  // namespace
}  // namespace vornis
