// Zips made to mislead the zip reader: offsets and sizes beyond the file, a directory larger
// than the file, counts that lie, overlapping entries, names of every length, zip64 values that
// do not add up, more members than are listed. Each is read without a crash or a hang, in
// memory bounded by the file, and listed as libarchive lists it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "archive/member_reader.h"
#include "tests/archive/zip_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace vornis {
namespace {

using test::Bytes;
using test::ExtraField;
using test::WriteBytes;
using test::ZipEntryPlan;
using test::ZipLayout;
using test::ZipPlan;

// Overwrites four bytes in place, low byte first, so 0x04034b50 becomes 50 4B 03 04. Nothing
// checks the range: at + 4 must not exceed the size.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// The low half goes first: 1ull << 40 leaves zeros except for a 1 in the sixth byte.
void Put64(Bytes& b, std::size_t at, std::uint64_t v) {
  Put32(b, at, static_cast<std::uint32_t>(v));
  Put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

ZipEntryPlan File(const std::string& name, std::size_t size = 100) {
  ZipEntryPlan e;
  e.Name = name;
  e.Data = Bytes(size, 0x5A);
  return e;
}

// The offsets in the tests below count on these names being five bytes long and on the first entry
// having no extra field. Another name here means another offset there.
ZipPlan Two() {
  ZipPlan s;
  s.Entries = {File("A.SMC"), File("B.SMC")};
  return s;
}

// Bytes from 0x80 up fail whether char is signed or not: they are either negative, thus below
// 0x20, or above 0x7E. An empty string passes.
bool Printable(const std::string& s) {
  for (const char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The file read both ways: the program's listing is libarchive's, and when the zip reader
// settles the file its listing is that same one.
void ExpectLibArchiveListing(const std::string& path, bool settled) {
  const std::optional<ArchiveListing> ours = test::ZipReaderListing(path);
  const ArchiveListing theirs = ListArchiveWithLibArchive(path);
  // A damaged zip that the reader settles against expectation fails here even when its listing is
  // right.
  EXPECT_EQ(ours.has_value(), settled);
  if (ours) {
    EXPECT_EQ(test::Describe(*ours), test::Describe(theirs));
  }
  const ArchiveListing listed = ListArchive(path);
  EXPECT_EQ(test::Describe(listed), test::Describe(theirs));
  // The error may stem from a damaged file, so it must hold no control bytes that a terminal would
  // act on.
  EXPECT_TRUE(Printable(listed.Error)) << listed.Error;
}

// Each case overwrites a few fields of an otherwise good zip, at places taken from the layout that
// the writer reports, so one thing is wrong at a time.
TEST(ZipHostile, OffsetsSizesAndCountsThatLieAreListedAsLibArchiveListsThem) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::function<void(Bytes&, const ZipLayout&)> damage;
    bool settled;
  };
  // Places within a directory entry. Fields of local headers and of the end record are given as
  // plain numbers, as they lie elsewhere.
  const std::size_t offsetField = 42, nameField = 28, packedField = 20;
  const Case cases[] = {
      {"directory beyond the file",
       [](Bytes& b, const ZipLayout& l) { Put32(b, l.End + 16, 0xFFFFFF00); }, false},
      {"directory larger than the file",
       [](Bytes& b, const ZipLayout& l) { Put32(b, l.End + 12, 0x7FFFFFFF); }, false},
      {"directory starting in a member",
       [](Bytes& b, const ZipLayout& l) {
         // The start moves back by 50 and the size grows by 50, so the directory still ends
         // exactly at the end record. The sums agree and just the content is wrong.
         Put32(b, l.End + 16, static_cast<std::uint32_t>(l.Directory - 50));
         Put32(b, l.End + 12, static_cast<std::uint32_t>(l.End - l.Directory + 50));
       },
       false},
      {"count of 65535",
       [](Bytes& b, const ZipLayout& l) {
         // Both counts are changed, so they agree with each other. In the next case one becomes 1
         // while the other stays 2.
         Put16(b, l.End + 8, 0xFFFF);
         Put16(b, l.End + 10, 0xFFFF);
       },
       true},
      {"counts that disagree", [](Bytes& b, const ZipLayout& l) { Put16(b, l.End + 8, 1); }, false},
      {"a header offset beyond the file",
       [&](Bytes& b, const ZipLayout& l) {
         // Past the first entry: 46 fixed bytes and a five-byte name.
         const std::size_t second = l.Directory + 46 + 5;
         // Just below 0xFFFFFFFF, which would be the mark for a zip64 offset and not an offset at
         // all.
         Put32(b, second + offsetField, 0xFFFFFFF0);
       },
       false},
      {"overlapping headers",
       [&](Bytes& b, const ZipLayout& l) {
         const std::size_t second = l.Directory + 46 + 5;
         // Inside the first member's header, which is 30 bytes long before its name.
         Put32(b, second + offsetField, 10);
       },
       false},
      {"a member running over the next header",
       [&](Bytes& b, const ZipLayout& l) {
         // Both headers claim 400 packed bytes where 100 are stored, so they agree with each other
         // and the zip is still settled.
         Put32(b, l.Headers[0] + 18, 400);
         Put32(b, l.Directory + packedField, 400);
       },
       true},
      {"a name longer than the directory",
       [&](Bytes& b, const ZipLayout& l) { Put16(b, l.Directory + nameField, 0xFFFF); }, false},
      {"a local name running past the file",
       [&](Bytes& b, const ZipLayout& l) { Put16(b, l.Headers[1] + 26, 0xFFFF); }, false},
      {"a local extra running past the file",
       [&](Bytes& b, const ZipLayout& l) { Put16(b, l.Headers[1] + 28, 0xFFFF); }, false},
      {"end record at the start of the last 16 KiB",
       [](Bytes& b, const ZipLayout& l) {
         // A comment that puts the end record exactly 16 KiB from the end.
         b.resize(l.End + 16384, 'c');
         // The comment's length leaves out the 22 bytes of the end record, 16362 in all, so the
         // comment ends exactly with the file.
         Put16(b, l.End + 20, static_cast<std::uint16_t>(16384 - 22));
       },
       false},
      {"a second disk", [](Bytes& b, const ZipLayout& l) { Put16(b, l.End + 4, 1); }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZipLayout layout;
    // A fresh zip each time, so damage from one case never reaches the next.
    Bytes b = test::MakeZip(Two(), &layout);
    c.damage(b, layout);
    const std::string path = dir / ("hostile" + std::to_string(n++) + ".zip");
    ASSERT_TRUE(WriteBytes(path, b));
    ExpectLibArchiveListing(path, c.settled);
  }
}

// The same approach for the zip64 records. Two cases are settled all the same: the undamaged zip,
// which shows that the others are refused for their damage, and a size that is huge but still
// valid.
TEST(ZipHostile, Zip64ValuesThatDoNotAddUpAreLeftToLibArchive) {
  test::TempDir dir;
  ZipPlan s = Two();
  s.Zip64End = true;
  s.Entries[1].Zip64 = true;
  ZipLayout layout;
  const Bytes good = test::MakeZip(s, &layout);
  // The zip64 record of 56 bytes and the locator of 20 stand directly before the end record, so
  // both are found by counting back from it.
  const std::size_t record = layout.End - 20 - 56, locator = layout.End - 20;
  const std::size_t secondCentral = layout.Directory + 46 + 5;
  // Past the 46 fixed bytes, the name, and the field's id and length. The size is first here and
  // the offset 16 bytes on; the length lies two bytes before, and setting it to 16 leaves no room
  // for the offset.
  const std::size_t zip64Data = secondCentral + 46 + 5 + 4;  // its zip64 field's values
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    bool settled;
  };
  // Sizes are tried on both sides of the signed 64-bit limit: 1ull << 63 would turn negative and
  // is refused, 1ull << 62 still fits and is settled. ~0ull reads as -1 in the same way.
  const Case cases[] = {
      {"as written", [](Bytes&) {}, true},
      {"locator beyond the file", [&](Bytes& b) { Put64(b, locator + 8, 1ull << 40); }, false},
      {"locator negative", [&](Bytes& b) { Put64(b, locator + 8, ~0ull); }, false},
      {"locator at the locator", [&](Bytes& b) { Put64(b, locator + 8, locator); }, false},
      {"record longer than libarchive reads", [&](Bytes& b) { Put64(b, record + 4, 1ull << 60); },
       false},
      {"record shorter than a record", [&](Bytes& b) { Put64(b, record + 4, 10); }, false},
      {"record's directory beyond the file", [&](Bytes& b) { Put64(b, record + 48, 1ull << 50); },
       false},
      {"record's counts that disagree", [&](Bytes& b) { Put64(b, record + 24, 7); }, false},
      {"two disks", [&](Bytes& b) { Put32(b, locator + 16, 2); }, false},
      {"size over 2^63", [&](Bytes& b) { Put64(b, zip64Data, 1ull << 63); }, false},
      {"offset over the file", [&](Bytes& b) { Put64(b, zip64Data + 16, 1ull << 40); }, false},
      {"offset short", [&](Bytes& b) { Put16(b, zip64Data - 2, 16); }, false},
      {"a huge size", [&](Bytes& b) { Put64(b, zip64Data, 1ull << 62); }, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The places worked out from the good zip hold for every copy, because the damage overwrites
    // bytes and never moves them.
    Bytes b = good;
    c.damage(b);
    const std::string path = dir / ("zip64-" + std::to_string(n++) + ".zip");
    ASSERT_TRUE(WriteBytes(path, b));
    ExpectLibArchiveListing(path, c.settled);
  }
}

// A directory of more entries than are listed: the listing stops where libarchive's does,
// with its words, and the reader holds no more than the directory's bytes ask for.
TEST(ZipHostile, MoreMembersThanAreListedStopWhereLibArchiveStops) {
  test::TempDir dir;
  // A folder, then one member more than are listed, each an empty stored file named "x":
  // written here record by record, the test's zip writer holding every entry being too slow.
  const std::size_t count = MaxMembers + 2;
  // The fixed 30 and 46 bytes with one byte of name each. What stays zero is meant so: stored, no
  // data, and a CRC of 0, which is right for empty data.
  Bytes local(31, 0), central(47, 0);
  Put32(local, 0, 0x04034b50);
  Put16(local, 4, 20);
  Put16(local, 26, 1);
  local[30] = 'x';
  Put32(central, 0, 0x02014b50);
  // The high byte 3 marks the entry as Unix, so the mode written at 38 counts.
  Put16(central, 4, 0x031E);
  Put16(central, 6, 20);
  Put16(central, 28, 1);
  Put32(central, 38, 0100644u << 16);
  central[46] = 'x';
  Bytes b;
  b.reserve(count * (local.size() + central.size()) + 200);
  // All local headers come first and are alike, so the header of entry i starts at i * 31; entry 3
  // is at 93.
  for (std::size_t i = 0; i < count; ++i) b.insert(b.end(), local.begin(), local.end());
  const std::size_t directory = b.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The entries have no zip64 field, so each offset has to fit in 32 bits.
    Put32(central, 42, static_cast<std::uint32_t>(i * local.size()));
    // The first entry is made a folder by its mode alone, as its name has no slash.
    Put32(central, 38, (i == 0 ? 0040755u : 0100644u) << 16);
    b.insert(b.end(), central.begin(), central.end());
  }
  const std::size_t record = b.size();
  // Three records in one buffer: the zip64 record at 0, its locator at 56 and the plain end record
  // at 76.
  Bytes end(56 + 20 + 22, 0);
  Put32(end, 0, 0x06064b50);
  // The length leaves out the signature and the length field itself: 56 - 12 = 44.
  Put64(end, 4, 44);
  Put64(end, 24, count);
  Put64(end, 32, count);
  Put64(end, 40, record - directory);
  Put64(end, 48, directory);
  Put32(end, 56, 0x07064b50);
  Put64(end, 64, record);
  Put32(end, 72, 1);
  Put32(end, 76, 0x06054b50);
  // Counts, size and offset are all set to their largest value, which refers the reader to the
  // zip64 record for each of them.
  Put16(end, 76 + 8, 0xFFFF);
  Put16(end, 76 + 10, 0xFFFF);
  Put32(end, 76 + 12, 0xFFFFFFFF);
  Put32(end, 76 + 16, 0xFFFFFFFF);
  b.insert(b.end(), end.begin(), end.end());
  const std::string path = dir / "many.zip";
  ASSERT_TRUE(WriteBytes(path, b));
  // Lets go of the large buffer before the listings take memory of their own.
  b = Bytes();
  const std::optional<ArchiveListing> ours = test::ZipReaderListing(path);
  ASSERT_TRUE(ours.has_value());
  EXPECT_EQ(ours->Members.size(), MaxMembers);
  EXPECT_EQ(ours->Error, "more members than can be listed");
  // The folder uses up entry number 0 without taking a place in the listing, so the last member
  // listed has number MaxMembers and not one less.
  EXPECT_EQ(ours->Members.back().Entry, MaxMembers);
  const ArchiveListing theirs = ListArchiveWithLibArchive(path);
  EXPECT_EQ(test::Describe(*ours), test::Describe(theirs));
}

// Bytes changed at random in small zips of every layout: whatever the damage, the listing is
// libarchive's, and every member the zip reader lists reads without a crash.
TEST(ZipHostile, RandomDamageNeverMakesTheReadersDisagree) {
  test::TempDir dir;
  std::vector<Bytes> zips;
  {
    ZipPlan s = Two();
    s.Entries[0].Method = 8;
    s.Entries[1].Flags = 8;
    s.Entries[1].DataDescriptor = true;
    zips.push_back(test::MakeZip(s));
    // The first zip is already built, so the plan can be changed into the second layout.
    s.Zip64End = true;
    s.Entries[0].Zip64 = true;
    s.Entries[1].LocalExtra = test::ExtendedTime(1700000000);
    zips.push_back(test::MakeZip(s));
    ZipPlan kinds;
    // A folder known by its MS-DOS attribute and ending in a backslash, so damage to system,
    // attributes or name can each change what it is.
    ZipEntryPlan folder = File("dir\\", 0);
    folder.Needed = 10;
    folder.MadeBy = 0x0014;
    folder.Attributes = 0x10;
    ZipEntryPlan marked = File("caf\xc3\xa9/x.smc", 30);
    marked.Flags = 0x0800;
    ZipEntryPlan fromDos = File("a\\b.smc", 40);
    fromDos.Needed = 20;
    fromDos.LocalExtra = ExtraField(0x5855, Bytes(8, 0x31));
    kinds.Entries = {folder, marked, fromDos};
    zips.push_back(test::MakeZip(kinds));
  }
  // The seed is fixed and the generator's sequence is laid down by the standard, so each run does
  // the same damage and a failing round can be repeated.
  std::mt19937 random(20261221);
  const auto start = std::chrono::steady_clock::now();
  int settled = 0;
  for (int round = 0; round < 3000; ++round) {
    // The layouts take turns, 1000 rounds for each of the three.
    Bytes b = zips[static_cast<std::size_t>(round) % zips.size()];
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f) {
      const std::size_t at = random() % b.size();
      // One time in three the byte becomes 0xFF, which drives lengths and offsets to extremes;
      // otherwise one bit is flipped, so 0x08 can become 0x00.
      b[at] = random() % 3 == 0 ? static_cast<std::uint8_t>(0xFF)
                                : static_cast<std::uint8_t>(b[at] ^ (1u << (random() % 8)));
    }
    const std::string path = dir / "damaged.zip";
    ASSERT_TRUE(WriteBytes(path, b));
    const std::optional<ArchiveListing> ours = test::ZipReaderListing(path);
    if (!ours) continue;
    ++settled;
    const ArchiveListing theirs = ListArchiveWithLibArchive(path);
    ASSERT_EQ(test::Describe(*ours), test::Describe(theirs)) << "round " << round;
    for (const ArchiveMember& m : ours->Members) {
      MemberReader reader;
      // A member may well refuse to open after the damage, and that is no failure.
      if (!reader.Open(path, ours->Identity, m)) continue;
      std::uint8_t buf[4096];
      long total = 0;
      // Ends at zero as well as at a negative result, so data that turns out to be damaged partway
      // is accepted.
      for (long r; (r = reader.Read(buf, sizeof buf)) > 0;) total += r;
      // Whatever the data unpacks to, the reader must not hand out more than the size it listed.
      EXPECT_LE(total, m.Size);
    }
  }
  // Unsettled rounds are skipped above; without this floor the test could pass having compared
  // next to nothing.
  EXPECT_GT(settled, 100);
  // Covers all rounds together, so a reader that crawls through damaged zips fails here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace vornis
