// `vornis zip`: one image a zip, the same bytes every time, read back before it is named, and
// the TorrentZip comment `info` checks.
#include <gtest/gtest.h>
#include <zlib.h>

#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/archive_listing.h"
#include "archive/member_reader.h"
#include "tests/cli/program_output.h"
#include "tests/support/dat_writer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::RunVornis;

Bytes Member(const std::string& zip, std::size_t i, std::string& path) {
  const ArchiveListing l = ListArchiveWithLibArchive(zip);
  if (l.Members.size() <= i) return {};
  path = l.Members[i].Path;
  MemberReader reader;
  if (!reader.Open(zip, l.Identity, l.Members[i])) return {};
  Bytes out;
  std::uint8_t piece[4096];
  for (long n; (n = reader.Read(piece, sizeof piece)) > 0;) out.insert(out.end(), piece, piece + n);
  return out;
}

TEST(CliZip, TwoRunsGiveTheSameBytesThatOtherReadersTake) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("Super Game (USA).sfc", mkimage::ImageOfMbit(8, false)));
  ASSERT_TRUE(dir.AddImage("HEADERED.SMC", mkimage::ImageOfMbit(4, true)));
  ASSERT_TRUE(dir.AddDir("a"));
  ASSERT_TRUE(dir.AddDir("b"));
  const test::ProgramOutput first =
      RunVornis({"zip", "-o", "a", "Super Game (USA).sfc", "HEADERED.SMC"}, dir.Path());
  ASSERT_EQ(first.ExitCode, 0) << first.Err;
  EXPECT_EQ(first.Out,
            "Super Game (USA).sfc -> a/Super Game (USA).zip\nHEADERED.SMC -> a/HEADERED.zip\n");
  // Another second, another folder: the same bytes.
  ASSERT_EQ(::utime((dir / "HEADERED.SMC").c_str(), nullptr), 0);
  ASSERT_EQ(
      RunVornis({"zip", "--output-dir", "b", "HEADERED.SMC", "Super Game (USA).sfc"}, dir.Path())
          .ExitCode,
      0);
  for (const char* zip : {"Super Game (USA).zip", "HEADERED.zip"}) {
    SCOPED_TRACE(zip);
    const Bytes a = ReadBytes(dir / (std::string("a/") + zip));
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, ReadBytes(dir / (std::string("b/") + zip)));
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
      EXPECT_EQ(std::system(("unzip -tqq '" + (dir / (std::string("a/") + zip)) + "'").c_str()), 0);
    }
  }
  std::string path;
  EXPECT_EQ(Member(dir / "a/HEADERED.zip", 0, path), ReadBytes(dir / "HEADERED.SMC"));
  EXPECT_EQ(path, "HEADERED.SMC");
  EXPECT_EQ(Member(dir / "a/Super Game (USA).zip", 0, path),
            ReadBytes(dir / "Super Game (USA).sfc"));
  EXPECT_EQ(path, "Super Game (USA).sfc");
}

TEST(CliZip, AnExistingZipIsKeptUnlessForcedAndWhatIsNoImageGivesNone) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("GAME.SFC", mkimage::ImageOfMbit(4, false)));
  ASSERT_TRUE(dir.AddFile("GAME.zip", "someone else's\n"));
  ASSERT_TRUE(dir.AddFile("NOTES.TXT", "text\n"));
  const test::ProgramOutput kept = RunVornis({"zip", "GAME.SFC", "NOTES.TXT"}, dir.Path());
  EXPECT_EQ(kept.ExitCode, 1);
  EXPECT_EQ(kept.Err,
            "vornis: GAME.zip: already exists (--force replaces it)\n"
            "vornis: NOTES.TXT: not a cartridge image\n");
  EXPECT_EQ(ReadBytes(dir / "GAME.zip"),
            (Bytes{'s', 'o', 'm', 'e', 'o', 'n', 'e', ' ', 'e', 'l', 's', 'e', '\'', 's', '\n'}));
  EXPECT_FALSE(dir.Exists("NOTES.zip"));
  EXPECT_EQ(test::Entries(), (std::vector<std::string>{"GAME.SFC", "GAME.zip", "NOTES.TXT"}));
  const test::ProgramOutput forced = RunVornis({"zip", "--force", "GAME.SFC"}, dir.Path());
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
  std::string path;
  EXPECT_EQ(Member(dir / "GAME.zip", 0, path), ReadBytes(dir / "GAME.SFC"));
}

TEST(CliZip, RenameNamesTheZipAndItsMemberAfterTheMatch) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("g.sfc", mkimage::ImageOfMbit(4, false)));
  const Bytes image = ReadBytes(dir / "g.sfc");
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x",
                static_cast<unsigned>(crc32(0, image.data(), static_cast<uInt>(image.size()))));
  test::DatRomText rom;
  rom.Size = static_cast<std::int64_t>(image.size());
  rom.Crc = crc;
  ASSERT_TRUE(dir.AddFile("snes.dat", test::LogiqxDat({{"Real Name (Europe)", {rom}}})));
  const test::ProgramOutput run =
      RunVornis({"zip", "--rename", "--dat", "snes.dat", "g.sfc"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "g.sfc -> Real Name (Europe).zip\n");
  std::string path;
  EXPECT_EQ(Member(dir / "Real Name (Europe).zip", 0, path), image);
  EXPECT_EQ(path, "Real Name (Europe).sfc");
  const test::ProgramOutput none = RunVornis({"zip", "--rename", "--no-dat", "g.sfc"}, dir.Path());
  EXPECT_EQ(none.ExitCode, 2);
}

// The comment is "TORRENTZIPPED-" and the CRC-32 of the central directory in upper-case hex.
TEST(CliZip, InfoTellsWhetherATorrentZipCommentHolds) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddImage("GAME.SFC", mkimage::ImageOfMbit(4, false)));
  ASSERT_EQ(RunVornis({"zip", "GAME.SFC"}, dir.Path()).ExitCode, 0);
  Bytes zip = ReadBytes(dir / "GAME.zip");
  ASSERT_GE(zip.size(), 22u);
  const std::size_t end = zip.size() - 22;
  std::uint32_t size = 0;
  for (int i = 3; i >= 0; --i) size = size << 8 | zip[end + 12 + static_cast<std::size_t>(i)];
  char comment[32];
  std::snprintf(comment, sizeof comment, "TORRENTZIPPED-%08X",
                static_cast<unsigned>(crc32(0, zip.data() + end - size, size)));
  zip[end + 20] = 22;
  zip.insert(zip.end(), comment, comment + 22);
  ASSERT_TRUE(dir.AddFile("right.zip", std::string(zip.begin(), zip.end())));
  zip.back() = zip.back() == '0' ? '1' : '0';
  ASSERT_TRUE(dir.AddFile("wrong.zip", std::string(zip.begin(), zip.end())));
  const test::ProgramOutput right = RunVornis({"info", "right.zip"}, dir.Path());
  EXPECT_EQ(right.ExitCode, 0) << right.Err;
  EXPECT_NE(right.Out.find("  TorrentZip: the comment holds\n"), std::string::npos) << right.Out;
  const test::ProgramOutput wrong = RunVornis({"info", "wrong.zip"}, dir.Path());
  EXPECT_NE(wrong.Out.find("  TorrentZip: the comment's CRC-32 is not the directory's\n"),
            std::string::npos)
      << wrong.Out;
  EXPECT_EQ(RunVornis({"info", "GAME.zip"}, dir.Path()).Out.find("TorrentZip"), std::string::npos);
  // audit tells it once for the archive.
  test::DatRomText rom;
  rom.Size = 1;
  rom.Crc = "00000000";
  ASSERT_TRUE(dir.AddFile("x.dat", test::LogiqxDat({{"Other", {rom}}})));
  const test::ProgramOutput audit =
      RunVornis({"audit", "--dat", "x.dat", "right.zip", "wrong.zip", "GAME.zip"}, dir.Path());
  EXPECT_NE(audit.Out.find("torrentzip  right.zip: the comment holds\n"), std::string::npos)
      << audit.Out;
  EXPECT_NE(audit.Out.find("torrentzip  wrong.zip: the comment's CRC-32 is not the directory's\n"),
            std::string::npos)
      << audit.Out;
  EXPECT_EQ(audit.Out.find("torrentzip  GAME.zip"), std::string::npos) << audit.Out;
}

}  // namespace
}  // namespace vornis
