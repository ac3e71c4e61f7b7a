// Which bytes make an archive: one table of first blocks, each held to what libarchive's own
// tar reader does with it, and to the two places that follow the rule: the look before the
// reader is started (a file that no reader takes is never offered) and the zip listing (a zip
// another reader would outbid is left to libarchive).
#include <archive.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_signature.h"
#include "archive/format_bids.h"
#include "archive/zip_listing.h"
#include "common/posix_io.h"
#include "tests/archive/zip_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace vornis {
namespace {

using test::Bytes;

// libarchive's tar reader alone, on the bytes: whether it bids for them at all.
bool LibArchiveTarTakes(const Bytes& file) {
  struct archive* a = archive_read_new();
  archive_read_support_format_tar(a);
  bool taken = archive_read_open_memory(a, file.data(), file.size()) == ARCHIVE_OK;
  if (taken) {
    struct archive_entry* e = nullptr;
    const int r = archive_read_next_header(a, &e);
    const char* why = archive_error_string(a);
    taken = r != ARCHIVE_FATAL || why == nullptr ||
            std::string(why).find("Unrecognized archive format") == std::string::npos;
  }
  archive_read_free(a);
  return taken;
}

// The block's sum with the checksum field as blanks, over unsigned and over signed bytes.
struct Sums {
  long Unsigned = 8 * ' ', Signed = 8 * ' ';
};
Sums SumsOf(const Bytes& b) {
  Sums s;
  for (std::size_t i = 0; i < TarBlockSize; ++i) {
    if (i >= 148 && i < 156) continue;
    s.Unsigned += b[i];
    s.Signed += static_cast<signed char>(b[i]);
  }
  return s;
}

std::string Octal(long v, const char* format = "%06lo") {
  char text[24];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

struct Row {
  const char* name;
  std::function<std::string(const Sums&)> field;  // the checksum field's 8 bytes
  bool takes;
  // Bytes put in the block before the checksum is made: a number field that is none.
  std::size_t at = 0;
  std::string bytes;
};

std::string Right(const Sums& s) {
  return Octal(s.Unsigned) + std::string("\0 ", 2);
}

const Row Rows[] = {
    {"octal, unsigned sum",
     [](const Sums& s) { return Octal(s.Unsigned) + std::string("\0 ", 2); },
     true,
     0,
     {}},
    {"octal after blanks", [](const Sums& s) { return "  " + Octal(s.Unsigned); }, true, 0, {}},
    {"octal, seven digits",
     [](const Sums& s) { return Octal(s.Unsigned, "%07lo") + " "; },
     true,
     0,
     {}},
    {"octal, signed sum",
     [](const Sums& s) { return Octal(s.Signed) + std::string("\0 ", 2); },
     true,
     0,
     {}},
    {"octal, a sum one off",
     [](const Sums& s) { return Octal(s.Unsigned + 1) + std::string("\0 ", 2); },
     false,
     0,
     {}},
    {"base-256 number",
     [](const Sums& s) {
       std::string f(8, '\0');
       f[0] = static_cast<char>(0x80);
       f[6] = static_cast<char>(s.Unsigned >> 8);
       f[7] = static_cast<char>(s.Unsigned & 0xFF);
       return f;
     },
     false,
     0,
     {}},
    {"all bits set",
     [](const Sums&) { return std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xF0\x00", 8); },
     false,
     0,
     {}},
    {"a sign", [](const Sums&) { return std::string("-0000001"); }, false, 0, {}},
    {"a tab before the digits",
     [](const Sums& s) { return "\t" + Octal(s.Unsigned) + " "; },
     false,
     0,
     {}},
    {"an image's code",
     [](const Sums&) { return std::string("\xA9\x00\x8D\x00\x21\x4C\x00\x80", 8); },
     false,
     0,
     {}},
    {"a mode that is no number", Right, false, 100,
     "0006\xA9"
     "44"},
    {"a size that is no number", Right, false, 124, "0000000010Z"},
    {"a time in base-256", Right, true, 136, std::string("\x80\x01\xA9\x33", 4)},
    {"a device number after a blank", Right, true, 329, " 000001"},
    {"a type that is no digit or letter", Right, false, 156, "\xA9"},
    {"no type", Right, true, 156, std::string(1, '\0')},
};

// b with the row's bytes, its number fields made numbers first (as a tar writer writes them,
// the rest of the block left as it is), and the row's checksum field.
Bytes WithField(Bytes b, const Row& row) {
  for (const auto& [at, text] :
       std::vector<std::pair<std::size_t, std::string>>{{100, "0000644"},
                                                        {108, "0001750"},
                                                        {116, "0001750"},
                                                        {124, "00000010000"},
                                                        {136, "14525364560"},
                                                        {329, "0000000"},
                                                        {337, "0000000"}}) {
    std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    b[at + text.size()] = 0;
  }
  b[156] = '0';
  std::copy(row.bytes.begin(), row.bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(row.at));
  const std::string f = row.field(SumsOf(b));
  EXPECT_EQ(f.size(), 8u) << row.name;
  std::copy(f.begin(), f.end(), b.begin() + 148);
  return b;
}

bool PreCheck(const test::TempDir& dir, const Bytes& file) {
  EXPECT_TRUE(test::WriteBytes(dir / "f", file));
  UniqueFd fd(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
  return MayBeArchive(fd.Get(), static_cast<std::int64_t>(file.size()));
}

bool ZipListingLeavesIt(const test::TempDir& dir, const Bytes& file) {
  EXPECT_TRUE(test::WriteBytes(dir / "z", file));
  UniqueFd fd(::open((dir / "z").c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  EXPECT_EQ(::fstat(fd.Get(), &st), 0);
  return !ListZip(fd.Get(), st).has_value();
}

TEST(ArchiveRule, EachFirstBlockIsTakenAsLibArchiveTakesItByThePreCheckAndTheZipListing) {
  test::TempDir dir;
  // Bytes as an image holds them (high bytes among them, so that the signed sum differs),
  // with no signature of any format; and a zip whose first member's data covers the field.
  Bytes image(0x10000);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<unsigned char>(0x11 + (i * 37) % 0xE0);
  test::ZipEntryPlan member;
  member.Name = "GAME.SFC";
  member.Data = Bytes(image.begin(), image.begin() + 4096);
  test::ZipPlan plan;
  plan.Entries = {member};
  const Bytes zip = test::MakeZip(plan);
  ASSERT_FALSE(ZipListingLeavesIt(dir, zip));

  for (const Row& row : Rows) {
    SCOPED_TRACE(row.name);
    const Bytes plain = WithField(image, row);
    EXPECT_EQ(TarReaderTakes(plain), row.takes);
    EXPECT_EQ(LibArchiveTarTakes(plain), row.takes);
    EXPECT_EQ(PreCheck(dir, plain), row.takes);
    const Bytes zipped = WithField(zip, row);
    EXPECT_EQ(TarReaderTakes(zipped), row.takes);
    EXPECT_EQ(LibArchiveTarTakes(zipped), row.takes);
    EXPECT_EQ(ZipListingLeavesIt(dir, zipped), row.takes);
  }
  // A block of zeros is an empty tar's end: offered, and taken.
  const Bytes zeros(0x10000, 0);
  EXPECT_TRUE(TarReaderTakes(zeros));
  EXPECT_TRUE(LibArchiveTarTakes(zeros));
  EXPECT_TRUE(PreCheck(dir, zeros));
  // The ISO 9660 mark: the same test in both places.
  Bytes iso(0x9000, 0x11);
  std::copy_n("CD001", 5, iso.begin() + IsoDescriptorAt);
  EXPECT_TRUE(PreCheck(dir, iso));
  member.Data = image;
  plan.Entries = {member};
  Bytes zipIso = test::MakeZip(plan);
  ASSERT_FALSE(ZipListingLeavesIt(dir, zipIso));
  std::copy_n("CD001", 5, zipIso.begin() + IsoDescriptorAt);
  EXPECT_TRUE(ZipListingLeavesIt(dir, zipIso));
}

}  // namespace
}  // namespace vornis
