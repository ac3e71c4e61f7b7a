// Members of a zip the zip reader listed, read straight from their bytes: the same bytes as
// libarchive's walk gives, its faults for damaged data, and the same refusals.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "archive/member_reader.h"
#include "tests/archive/zip_test_support.h"
#include "tests/support/archive_maker.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace vornis {
namespace {

using test::ArchiveKind;
using test::Bytes;
using test::WriteBytes;
using test::ZipEntryPlan;
using test::ZipLayout;
using test::ZipPlan;

struct Read {
  Bytes Data;
  std::string Error;
};

// The member read to its end in pieces of an odd size.
Read ReadMember(const std::string& path, const ArchiveListing& listing, const ArchiveMember& m) {
  Read out;
  MemberReader reader;
  if (!reader.Open(path, listing.Identity, m)) {
    out.Error = reader.Error();
    return out;
  }
  std::uint8_t piece[3001];
  for (long n; (n = reader.Read(piece, sizeof piece)) != 0;) {
    if (n < 0) {
      out.Error = reader.Error();
      return out;
    }
    out.Data.insert(out.Data.end(), piece, piece + n);
  }
  return out;
}

// The same member through libarchive's walk.
Read ThroughLibArchive(const std::string& path, const ArchiveListing& listing, ArchiveMember m) {
  m.Zip = ZipPlace{};
  return ReadMember(path, listing, m);
}

Bytes Pattern(std::size_t n, std::uint32_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245 + 12345;
    b[i] = static_cast<std::uint8_t>(i % 7 == 0 ? seed >> 16 : i / 64);
  }
  return b;
}

ZipEntryPlan File(const std::string& name, Bytes data, std::uint16_t method = 0) {
  ZipEntryPlan e;
  e.Name = name;
  e.Data = std::move(data);
  e.Method = method;
  return e;
}

TEST(ZipMember, EachMemberReadsAsLibArchiveReadsIt) {
  test::TempDir dir;
  ZipPlan s;
  s.Zip64End = true;
  s.Entries = {File("stored.smc", Pattern(0x20000 + 512, 1)),
               File("deflated.smc", Pattern(0x40000, 2), 8), File("empty.smc", {}),
               File("empty-deflated.smc", {}, 8), File("one.smc", Bytes{7}, 8)};
  ZipEntryPlan described = File("described.smc", Pattern(70000, 3), 8);
  described.Flags = 8;
  described.DataDescriptor = true;
  s.Entries.push_back(described);
  ZipEntryPlan wide = File("zip64.smc", Pattern(5000, 4));
  wide.Zip64 = true;
  s.Entries.push_back(wide);
  ZipEntryPlan wideMethod = File("method-264.smc", Pattern(4000, 5), 8);
  wideMethod.Method = 0x0108;  // libarchive keeps the low byte: deflate
  s.Entries.push_back(wideMethod);
  ZipEntryPlan fromDos = File("dir\\fromdos.smc", Pattern(100, 6));
  fromDos.Needed = 20;
  s.Entries.push_back(fromDos);
  ASSERT_TRUE(WriteBytes(dir / "written.zip", test::MakeZip(s)));

  const std::vector<test::ArchiveItem> items = {
      {.Path = "a/", .Data = {}, .Directory = true},
      {.Path = "a/GAME.SMC", .Data = Pattern(0x80000 + 512, 7)},
      {.Path = "b.sfc", .Data = Pattern(1, 8)},
      {.Path = "c.sfc", .Data = {}}};
  ASSERT_TRUE(test::MakeArchive(dir / "deflate.zip", ArchiveKind::Zip, items));
  ASSERT_TRUE(test::MakeArchive(dir / "stored.zip", ArchiveKind::ZipStored, items));

  for (const char* name : {"written.zip", "deflate.zip", "stored.zip"}) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    const ArchiveListing l = ListArchive(path);
    ASSERT_EQ(l.Error, "");
    ASSERT_FALSE(l.Members.empty());
    for (const ArchiveMember& m : l.Members) {
      SCOPED_TRACE(m.Path);
      EXPECT_GE(m.Zip.Header, 0);  // listed by the zip reader
      const Read direct = ReadMember(path, l, m);
      const Read walked = ThroughLibArchive(path, l, m);
      EXPECT_EQ(direct.Error, "");
      EXPECT_EQ(walked.Error, "");
      EXPECT_EQ(direct.Data, walked.Data);
      EXPECT_EQ(static_cast<std::int64_t>(direct.Data.size()), m.Size);
    }
  }
}

// The member is found from the listing's place for it, not by walking: an entry number no
// walk would reach still reads.
TEST(ZipMember, TheReaderGoesStraightToTheMember) {
  test::TempDir dir;
  ZipPlan s;
  for (int i = 0; i < 50; ++i) s.Entries.push_back(File("M" + std::to_string(i), Pattern(100, 9)));
  ASSERT_TRUE(WriteBytes(dir / "a.zip", test::MakeZip(s)));
  const ArchiveListing l = ListArchive(dir / "a.zip");
  ASSERT_EQ(l.Members.size(), 50u);
  ArchiveMember last = l.Members.back();
  last.Entry = 1000000;
  const Read r = ReadMember(dir / "a.zip", l, last);
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Data, Pattern(100, 9));
  EXPECT_EQ(ThroughLibArchive(dir / "a.zip", l, last).Error, ArchiveChangedReason);
}

TEST(ZipMember, DamagedDataIsAFaultOfTheMember) {
  test::TempDir dir;
  ZipPlan s;
  s.Entries = {File("stored.smc", Pattern(20000, 1)), File("deflated.smc", Pattern(30000, 2), 8),
               File("after.smc", Bytes{1, 2, 3})};
  ZipLayout layout;
  const Bytes good = test::MakeZip(s, &layout);
  struct Case {
    const char* name;
    std::size_t member;
    std::function<void(Bytes&)> damage;
    const char* fault;  // libarchive's words, after "damaged archive ("
  };
  const auto data = [&](std::size_t i) {
    return layout.Headers[i] + 30 + s.Entries[i].Name.size();
  };
  const Case cases[] = {
      {"a stored byte changed", 0, [&](Bytes& b) { b[data(0) + 5000] ^= 0x55; }, "ZIP bad CRC: "},
      {"a deflated byte changed", 1, [&](Bytes& b) { b[data(1) + 100] ^= 0x55; }, "ZIP "},
      {"the stored CRC changed", 0,
       [&](Bytes& b) {
         b[layout.Directory + 16] ^= 1;
         b[layout.Headers[0] + 14] ^= 1;
       },
       "ZIP bad CRC: "},
      {"a stored size that lies", 0,
       [&](Bytes& b) {
         b[layout.Headers[0] + 22] ^= 1;  // 20000 -> 20001 in both headers
         b[layout.Directory + 24] ^= 1;
       },
       "ZIP uncompressed data is wrong size (read 20000, expected 20001)"},
      {"a deflated size that lies", 1,
       [&](Bytes& b) {
         const std::size_t central = layout.Directory + 46 + s.Entries[0].Name.size();
         b[layout.Headers[1] + 22] ^= 2;
         b[central + 24] ^= 2;
       },
       "ZIP uncompressed data is wrong size (read 30000, expected 30002)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    c.damage(b);
    const std::string path = dir / "damaged.zip";
    ASSERT_TRUE(WriteBytes(path, b));
    const ArchiveListing l = ListArchive(path);
    ASSERT_EQ(l.Members.size(), 3u);
    const ArchiveMember& m = l.Members[c.member];
    const Read direct = ReadMember(path, l, m);
    const Read walked = ThroughLibArchive(path, l, m);
    EXPECT_TRUE(direct.Error.starts_with(std::string("damaged archive (") + c.fault))
        << direct.Error;
    EXPECT_TRUE(walked.Error.starts_with(std::string("damaged archive (") + c.fault))
        << walked.Error;
    // The members after it read as ever.
    EXPECT_EQ(ReadMember(path, l, l.Members[2]).Data, (Bytes{1, 2, 3}));
  }

  // The file cut inside a member after it was listed: that member's bytes run out.
  const std::string path = dir / "cut.zip";
  ASSERT_TRUE(WriteBytes(path, good));
  const ArchiveListing l = ListArchive(path);
  ASSERT_EQ(l.Members.size(), 3u);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(data(1) + 50)), 0);
  ArchiveListing cut = l;
  cut.Identity.Size = static_cast<std::int64_t>(data(1) + 50);
  EXPECT_EQ(ReadMember(path, cut, cut.Members[1]).Error,
            "damaged archive (Truncated ZIP file body)");
  EXPECT_EQ(ReadMember(path, l, l.Members[1]).Error, ArchiveChangedReason);
}

TEST(ZipMember, AnArchiveChangedSinceItWasListedIsNotRead) {
  test::TempDir dir;
  ZipPlan s;
  s.Entries = {File("A.SMC", Pattern(1000, 1)), File("B.SMC", Pattern(1000, 2), 8)};
  ZipLayout layout;
  const Bytes good = test::MakeZip(s, &layout);
  const std::string path = dir / "a.zip";
  ASSERT_TRUE(WriteBytes(path, good));
  const ArchiveListing l = ListArchive(path);
  ASSERT_EQ(l.Members.size(), 2u);
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"renamed in its header", [&](Bytes& b) { b[layout.Headers[1] + 30] = 'X'; },
       ArchiveChangedReason},
      {"another method", [&](Bytes& b) { b[layout.Headers[1] + 8] = 0; }, ArchiveChangedReason},
      {"no header there", [&](Bytes& b) { b[layout.Headers[1]] = 'Q'; }, ArchiveChangedReason},
      {"encrypted now", [&](Bytes& b) { b[layout.Headers[1] + 6] |= 1; }, EncryptedReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    c.change(b);
    ASSERT_TRUE(WriteBytes(path, b));  // the same file, the same size
    EXPECT_EQ(ReadMember(path, l, l.Members[1]).Error, c.reason);
  }
  ASSERT_TRUE(WriteBytes(path, good));
  EXPECT_EQ(ReadMember(path, l, l.Members[1]).Error, "");
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(ReadMember(path, l, l.Members[1]).Error, "No such file or directory");
  // Another file in its place (an inode may come back, its size does not).
  Bytes longer = good;
  longer.push_back(0);
  const std::string other = dir / "b.zip";
  ASSERT_TRUE(WriteBytes(other, longer));
  ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
  EXPECT_EQ(ReadMember(path, l, l.Members[1]).Error, ArchiveChangedReason);
}

// A member that inflates past its stated size is stopped there, however much more it holds;
// one of no bytes is empty whatever its CRC says, as libarchive reads it.
TEST(ZipMember, ABombStopsAtItsStatedSize) {
  test::TempDir dir;
  ZipPlan s;
  ZipEntryPlan bomb = File("BOMB.SMC", Bytes(std::size_t{16} << 20, 0), 8);
  bomb.CentralSize = bomb.LocalSize = 1000;
  ZipEntryPlan empty = File("EMPTY.SMC", {});
  empty.Crc = 0x12345678;
  s.Entries = {bomb, empty};
  ASSERT_TRUE(WriteBytes(dir / "bomb.zip", test::MakeZip(s)));
  const ArchiveListing l = ListArchive(dir / "bomb.zip");
  ASSERT_EQ(l.Members.size(), 2u);
  EXPECT_EQ(l.Members[0].Size, 1000);
  EXPECT_EQ(ReadMember(dir / "bomb.zip", l, l.Members[0]).Error, "holds more than its stated size");
  const Read e = ReadMember(dir / "bomb.zip", l, l.Members[1]);
  EXPECT_EQ(e.Error, "");
  EXPECT_TRUE(e.Data.empty());
  EXPECT_EQ(ThroughLibArchive(dir / "bomb.zip", l, l.Members[1]).Error, "");
}

}  // namespace
}  // namespace vornis

namespace vornis {
namespace {

// zstd (method 93, as collection managers write it) is read straight from the member; a method
// neither this reader nor libarchive has is named as such, never as damage.
TEST(ZipMember, ZstdMembersAreReadAndAMethodNoReaderHasIsNamed) {
  if (std::system("command -v zstd >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zstd (Debian package zstd) is not installed";
  test::TempDir dir;
  const Bytes plain = Pattern(300000, 7);
  ASSERT_TRUE(WriteBytes(dir / "plain", plain));
  ASSERT_EQ(std::system(("zstd -q -19 " + (dir / "plain") + " -o " + (dir / "plain.zst")).c_str()),
            0);
  const Bytes packed = test::ReadBytes(dir / "plain.zst");
  const auto entry = [&](const char* name, std::uint16_t method, const Bytes& data) {
    ZipEntryPlan e = File(name, data, method);
    e.Crc = static_cast<std::uint32_t>(crc32(0, plain.data(), static_cast<uInt>(plain.size())));
    e.LocalSize = e.CentralSize = static_cast<std::uint32_t>(plain.size());
    return e;
  };
  Bytes corrupt = packed;
  corrupt[corrupt.size() / 2] ^= 0x40;
  const Bytes cut(packed.begin(), packed.end() - 9);
  ZipPlan s;
  s.Entries = {entry("zstd.sfc", 93, packed), entry("wavpack.sfc", 97, packed),
               entry("deflate64.sfc", 9, packed), entry("corrupt.sfc", 93, corrupt),
               entry("cut.sfc", 93, cut)};
  ASSERT_TRUE(WriteBytes(dir / "methods.zip", test::MakeZip(s)));
  const ArchiveListing l = ListArchive(dir / "methods.zip");
  ASSERT_EQ(l.Members.size(), 5u);
  const Read zstd = ReadMember(dir / "methods.zip", l, l.Members[0]);
  EXPECT_EQ(zstd.Error, "");
  EXPECT_EQ(zstd.Data, plain);
  EXPECT_EQ(ReadMember(dir / "methods.zip", l, l.Members[1]).Error,
            "compression method 97 is not supported");
  EXPECT_EQ(ReadMember(dir / "methods.zip", l, l.Members[2]).Error,
            "compression method 9 is not supported");
  for (std::size_t i : {3u, 4u}) {
    const Read bad = ReadMember(dir / "methods.zip", l, l.Members[i]);
    EXPECT_TRUE(bad.Error.starts_with("damaged archive (")) << l.Members[i].Path << bad.Error;
  }
}

}  // namespace
}  // namespace vornis
