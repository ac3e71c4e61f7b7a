// `vornis patch`, through the real program: an IPS applied at the offsets it was made for
// whichever way the file holds the image, a BPS checked against the image and its result,
// made patches that round-trip, and hostile patches that leave no file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/program_output.h"
#include "tests/support/dat_writer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/patch_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/copier_files.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::Bytes;
using test::Entries;
using test::ReadBytes;
using test::RunVornis;

// Bytes 0 and 1 take the data's size in 8 KiB blocks, low byte first, and the other 510 bytes stay
// zero. A partial block counts as a whole one. For the 1048576-byte image of Plain() that is 128
// blocks, so the header starts 80 00; for 1572864 bytes it is 192, C0 00.
Bytes CopierHeaderFor(std::size_t data) {
  Bytes h(512, 0);
  const std::size_t blocks = (data + 8191) / 8192;
  h[0] = static_cast<std::uint8_t>(blocks & 0xFF);
  h[1] = static_cast<std::uint8_t>(blocks >> 8);
  return h;
}

// Serves both as input and as expected output. The header is worked out from the size of the data
// it is given, so a changed size gives a different header.
Bytes Headered(const Bytes& plain) {
  Bytes out = CopierHeaderFor(plain.size());
  out.insert(out.end(), plain.begin(), plain.end());
  return out;
}

// A real LoROM image with a true checksum, and a translation of it: text changed in two
// places and, with fixChecksum, the header's checksum pair set right again, as the patch
// tools of translators do.
const Bytes& Plain() {
  // Built on the first call and shared by the tests after that. Callers get a const reference and
  // copy it before they change a byte, as Translated does.
  static const Bytes bytes = mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 8, false));
  return bytes;
}

// Without fixChecksum the old checksum pair stays in the header and no longer fits the changed
// text. The database test needs exactly that.
Bytes Translated(bool fixChecksum) {
  Bytes t = Plain();
  const std::string text = "TRANSLATED TEXT";
  std::copy(text.begin(), text.end(), t.begin() + 0x20000);
  std::copy(text.begin(), text.end(), t.begin() + 0x60123);
  if (fixChecksum) {
    // The sum is taken while the old pair is still in the image. A byte and its inverse add up to
    // 0xFF, so the four bytes of a checksum and its complement add up to 0x1FE whatever the
    // checksum is, and writing the new pair leaves a sum of all bytes as it was.
    const std::uint16_t sum = mkimage::MirroredChecksum(t);
    const auto complement = static_cast<std::uint16_t>(~sum);
    // In a LoROM image the complement lies at 0x7FDC and the checksum at 0x7FDE, each low byte
    // first. A sum of 0x1234 has the complement 0xEDCB and is stored as CB ED 34 12.
    t[0x7FDC] = static_cast<std::uint8_t>(complement),
    t[0x7FDD] = static_cast<std::uint8_t>(complement >> 8);
    t[0x7FDE] = static_cast<std::uint8_t>(sum), t[0x7FDF] = static_cast<std::uint8_t>(sum >> 8);
  }
  return t;
}

// An IPS of every changed byte of from against to, record by record, at file offsets shifted
// by shift (512 for a patch made of headered files).
Bytes IpsOf(const Bytes& from, const Bytes& to, std::uint32_t shift) {
  test::IpsWriter ips;
  // Walks the bytes of the new image. Bytes past the end of from count as changed, so a grown
  // image gets records for its whole tail; a new image shorter than from would get no record of
  // the cut.
  for (std::size_t i = 0; i < to.size();) {
    if (i < from.size() && from[i] == to[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    // A run ends at the first byte that is equal again, or at 0xFFFF bytes, since an IPS record
    // holds its length in 16 bits. The 524288 bytes added when 8 Mbit grow to 12 become eight full
    // records and one of 8 bytes. The byte at i is known to differ, so end moves on by at least
    // one and the outer loop cannot stall.
    while (end < to.size() && end - i < 0xFFFF && (end >= from.size() || from[end] != to[end]))
      ++end;
    // With a shift of 512 the text at 0x20000 is recorded at 0x20200, its place in a file with a
    // copier header in front.
    ips.Data(static_cast<std::uint32_t>(i) + shift,
             Bytes(to.begin() + static_cast<std::ptrdiff_t>(i),
                   to.begin() + static_cast<std::ptrdiff_t>(end)));
    i = end;
  }
  return ips.End();
}

// Eight digits and the closing zero fill the nine chars exactly. Leading zeros are kept, so 0x1A2B
// gives 00001A2B, the form the messages and the DAT entry are written in.
std::string Hex8(std::uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// Crosses both kinds of file with both kinds of patch. Only one reading of the offsets puts the
// new checksum pair where the header is: in a patch shifted by 512 the pair is recorded at 0x81DC,
// and taken as headerless it would land there and leave the old pair at 0x7FDC.
TEST(CliPatch, AnIpsLandsWhereItWasMeantWhicheverWayTheFileHoldsTheImage) {
  const Bytes target = Translated(true);
  struct Case {
    const char* Image;
    bool ImageHeadered;
    std::uint32_t PatchShift;
    const char* Says;
  };
  const Case cases[] = {
      {"game.sfc", false, 512,
       "IPS: as made for an image with a copier header: the cartridge header's checksum is right "
       "only with the copier header's offsets"},
      {"game.smc", true, 0,
       "IPS: as made for a headerless image: the cartridge header's checksum is right only without "
       "a copier header"},
      {"game.sfc", false, 0,
       "IPS: as made for a headerless image: the cartridge header's checksum is right only without "
       "a copier header"},
      {"game.smc", true, 512,
       "IPS: as made for an image with a copier header: the cartridge header's checksum is right "
       "only with the copier header's offsets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Image) + " with a patch shifted by " + std::to_string(c.PatchShift));
    test::TempDir dir;
    // Whether the file has a header is set apart from the patch's shift, so in the first two cases
    // the two disagree and the offsets have to be converted.
    ASSERT_TRUE(mkimage::WriteFile(dir / c.Image, c.ImageHeadered ? Headered(Plain()) : Plain()));
    ASSERT_TRUE(mkimage::WriteFile(dir / "fix.ips", IpsOf(Plain(), target, c.PatchShift)));
    const auto run = RunVornis({"patch", "--no-dat", c.Image, "fix.ips"}, dir.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // With no -o the result is named after the image, with its extension kept.
    const std::string out =
        std::string(c.ImageHeadered ? "game (patched).smc" : "game (patched).sfc");
    EXPECT_EQ(
        run.Out,
        std::string(c.Image) + " + fix.ips -> " + out + "\n    " + c.Says + "\n    Checksum: " +
            [&] {
              char t[40];
              // The expected checksum is read back from the target's own header. The exclusive or
              // flips all 16 bits, so a sum of 1234 is printed with the complement EDCB.
              const auto sum = static_cast<unsigned>(target[0x7FDE] | target[0x7FDF] << 8);
              std::snprintf(t, sizeof t, "%04X (complement %04X), right", sum, sum ^ 0xFFFF);
              return std::string(t);
            }() +
            "\n");
    // The name is relative, so the test process itself has to stand in the temporary folder. The
    // result keeps a header exactly where the source file had one.
    EXPECT_TRUE(ReadBytes(out) == (c.ImageHeadered ? Headered(target) : target));
  }
}

// The patch is made with offsets for a headered file, and --headerless forbids the conversion. The
// run still succeeds: the option outranks the evidence, and the output only reports what came of
// it.
TEST(CliPatch, ForcedTheWrongWayIsWhatTheUserAskedFor) {
  const Bytes target = Translated(true);
  test::TempDir dir;
  ASSERT_TRUE(mkimage::WriteFile(dir / "game.sfc", Plain()));
  ASSERT_TRUE(mkimage::WriteFile(dir / "fix.ips", IpsOf(Plain(), target, 512)));
  const auto run =
      RunVornis({"patch", "--no-dat", "--headerless", "game.sfc", "fix.ips"}, dir.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("IPS: as made for a headerless image: as asked (--headerless)"),
            std::string::npos)
      << run.Out;
  // The new pair went to 0x81DC, so the header at 0x7FDC still holds the old one, which does not
  // fit the changed image.
  EXPECT_NE(run.Out.find(", wrong: the image sums to"), std::string::npos) << run.Out;
  const auto wrong = ReadBytes("game (patched).sfc");
  EXPECT_TRUE(wrong != target);
  // The records landed 512 bytes further on, as --headerless says.
  EXPECT_TRUE(
      std::equal(target.begin() + 0x20000, target.begin() + 0x2000F, wrong.begin() + 0x20200));
}

TEST(CliPatch, TheDatabasesTellWhereTheChecksumCannot) {
  // The translation leaves the checksum as it was: only the databases know the result.
  const Bytes target = Translated(false);
  test::TempDir dir;
  ASSERT_TRUE(mkimage::WriteFile(dir / "game.sfc", Plain()));
  ASSERT_TRUE(mkimage::WriteFile(dir / "fix.ips", IpsOf(Plain(), target, 512)));
  // The entry gives the size and CRC-32 of the headerless target and leaves the third value out.
  // Only the reading with the copier header's offsets produces those bytes, so a match settles
  // which reading is right.
  ASSERT_TRUE(dir.AddFile("t.dat", test::LogiqxDat({{"Game (Translated)",
                                                     {{static_cast<std::int64_t>(target.size()),
                                                       Hex8(test::Crc(target)), std::nullopt}}}})));
  const auto run = RunVornis({"patch", "--dat", "t.dat", "game.sfc", "fix.ips"}, dir.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("IPS: as made for an image with a copier header: the result is \"Game "
                         "(Translated)\" in the databases"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("    Database: Game (Translated)\n"), std::string::npos) << run.Out;
  EXPECT_TRUE(ReadBytes("game (patched).sfc") == target);
}

// The patch only appends, so it never touches the checksum pair and the size has to decide. Read
// as headerless, the last record ends at 1573376 bytes, which is 48 banks of 32 KiB and 512 bytes
// over; with the copier header taken off it is 1572864, exactly 48 banks.
TEST(CliPatch, AnIpsThatGrowsTheImageIsToldByTheSizeItMakes) {
  Bytes target = Plain();
  target.resize(target.size() + target.size() / 2, 0xFF);  // 8 Mbit to 12 Mbit
  test::TempDir dir;
  ASSERT_TRUE(mkimage::WriteFile(dir / "game.sfc", Plain()));
  ASSERT_TRUE(mkimage::WriteFile(dir / "grow.ips", IpsOf(Plain(), target, 512)));
  const auto run = RunVornis({"patch", "--no-dat", "game.sfc", "grow.ips"}, dir.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(
      run.Out.find("IPS: as made for an image with a copier header: it makes an image of 1572864 "
                   "bytes, a whole number of 32 KiB banks only with the copier header's 512 bytes"),
      std::string::npos)
      << run.Out;
  EXPECT_TRUE(ReadBytes("game (patched).sfc") == target);
}

TEST(CliPatch, ABpsForAnotherImageIsRefusedAndOneForThisImageChecked) {
  const Bytes target = Translated(true);
  // The other image has the same 8 Mbit size, so a check of the size alone would not tell the two
  // apart; the CRC-32 has to.
  const Bytes other = mkimage::ImageBytes(mkimage::RealImage(CartMapping::HiROM, 8, false));
  // TargetRead carries the whole target as literal data, so these patches would give the right
  // result from any source. What the test sees refused or accepted is therefore the check of the
  // source, not a failure to apply.
  const Bytes forOther = test::BpsWriter(other, target.size()).TargetRead(target).End(target);
  const Bytes forThis = test::BpsWriter(Plain(), target.size()).TargetRead(target).End(target);
  // Made of the headered files, as older patches were: the header is part of source and target.
  const Bytes headered = test::BpsWriter(Headered(Plain()), target.size() + 512)
                             .TargetRead(Headered(target))
                             .End(Headered(target));
  test::TempDir dir;
  ASSERT_TRUE(mkimage::WriteFile(dir / "game.sfc", Plain()));
  ASSERT_TRUE(mkimage::WriteFile(dir / "other.bps", forOther));
  ASSERT_TRUE(mkimage::WriteFile(dir / "this.bps", forThis));
  ASSERT_TRUE(mkimage::WriteFile(dir / "old.bps", headered));

  const auto refused = RunVornis({"patch", "--no-dat", "game.sfc", "other.bps"}, dir.Path());
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Err, "vornis: game.sfc: other.bps: made for another image: source CRC-32 " +
                             Hex8(test::Crc(other)) + ", this image " + Hex8(test::Crc(Plain())) +
                             "\n");
  // The folder holds just the four files written above, so the refusal left no result behind.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"game.sfc", "old.bps", "other.bps", "this.bps"}));

  const auto right = RunVornis({"patch", "--no-dat", "game.sfc", "this.bps"}, dir.Path());
  ASSERT_EQ(right.ExitCode, 0) << right.Err;
  EXPECT_NE(right.Out.find("BPS: as made for a headerless image: the image's CRC-32 is the patch's "
                           "source\n    Target CRC-32: " +
                           Hex8(test::Crc(target)) + ", as the patch states\n"),
            std::string::npos)
      << right.Out;
  EXPECT_TRUE(ReadBytes("game (patched).sfc") == target);

  // The image has no header, so the program has to put one in front before the source CRC-32 can
  // match. That CRC covers the header too, so CopierHeaderFor must give the same bytes as the
  // program does; a change to one needs the same change to the other.
  const auto old =
      RunVornis({"patch", "--no-dat", "-o", "old.sfc", "game.sfc", "old.bps"}, dir.Path());
  ASSERT_EQ(old.ExitCode, 0) << old.Err;
  EXPECT_NE(old.Out.find("BPS: as made for an image with a copier header: the image's CRC-32 with "
                         "a copier header in front is the patch's source"),
            std::string::npos)
      << old.Out;
  // The patch's target includes a header, but the source file had none, so the result is written
  // without it.
  EXPECT_TRUE(ReadBytes("old.sfc") == target);

  // The patch refused above goes through with --force, and the output still has to say that it was
  // made for another image.
  const auto forced = RunVornis(
      {"patch", "--no-dat", "--force", "-o", "forced.sfc", "game.sfc", "other.bps"}, dir.Path());
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
  EXPECT_NE(forced.Out.find("    Forced: made for another image"), std::string::npos) << forced.Out;
}

// -o naming the image itself would lose the original: refused even with --force.
TEST(CliPatch, TheResultNeverReplacesTheImageItself) {
  test::TempDir dir;
  ASSERT_TRUE(mkimage::WriteFile(dir / "game.sfc", Plain()));
  // This patch fits the image as it stands, so the output name is the only reason left to refuse.
  ASSERT_TRUE(mkimage::WriteFile(dir / "fix.ips", IpsOf(Plain(), Translated(true), 0)));
  const auto run = RunVornis(
      {"patch", "--no-dat", "--force", "-o", "game.sfc", "game.sfc", "fix.ips"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err,
            "vornis: game.sfc: the result game.sfc would be the image itself; nothing written\n");
  EXPECT_TRUE(ReadBytes("game.sfc") == Plain());
}

// Makes a patch and applies it again, once for each format. The name fix.pat tells nothing of the
// format, so applying it depends on the patch's content.
TEST(CliPatch, MadePatchesGiveTheModifiedImageBack) {
  const Bytes target = Translated(true);
  for (const char* kind : {"--make-bps", "--make-ips"}) {
    SCOPED_TRACE(kind);
    test::TempDir dir;
    // The original keeps its copier header; the patch is of the plain images.
    ASSERT_TRUE(mkimage::WriteFile(dir / "orig.smc", Headered(Plain())));
    ASSERT_TRUE(mkimage::WriteFile(dir / "mod.smc", Headered(target)));
    const auto made =
        RunVornis({"patch", kind, "orig.smc", "mod.smc", "-o", "fix.pat"}, dir.Path());
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    // The patch holds the difference of the plain images, and the copier header comes from
    // orig.smc. The size does not change, so the header does not either.
    const auto applied = RunVornis({"patch", "--no-dat", "orig.smc", "fix.pat"}, dir.Path());
    ASSERT_EQ(applied.ExitCode, 0) << applied.Err;
    EXPECT_TRUE(ReadBytes("orig (patched).smc") == Headered(target));
    // A made patch is never written over a file without --force.
    const auto again =
        RunVornis({"patch", kind, "orig.smc", "mod.smc", "-o", "fix.pat"}, dir.Path());
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_EQ(again.Err, "vornis: fix.pat exists; --force replaces it\n");
  }
}

// An image whose first 512 bytes are zeros is what an empty tar looks like to the archive
// reader: it is still the image, to make a patch from and to patch.
TEST(CliPatch, AnImageStartingWithAnEmptyBlockIsNoArchive) {
  test::TempDir dir;
  Bytes orig = Plain();
  std::fill(orig.begin(), orig.begin() + 512, std::uint8_t{0});
  Bytes mod = orig;
  // Flipping all bits makes the byte differ whatever it was, so the patch is sure to hold one
  // change.
  mod[0x20000] ^= 0xFF;
  ASSERT_TRUE(mkimage::WriteFile(dir / "orig.sfc", orig));
  ASSERT_TRUE(mkimage::WriteFile(dir / "mod.sfc", mod));
  const auto made =
      RunVornis({"patch", "--make-bps", "orig.sfc", "mod.sfc", "-o", "fix.bps"}, dir.Path());
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  const auto applied = RunVornis({"patch", "--no-dat", "orig.sfc", "fix.bps"}, dir.Path());
  ASSERT_EQ(applied.ExitCode, 0) << applied.Err;
  EXPECT_TRUE(ReadBytes(dir / "orig (patched).sfc") == mod);
}

// A patch goes to the plain image whatever the copier's layout, and the result is stored as the
// source is: interleaved again for a Game Doctor or Super UFO HiROM image, its header kept, or
// written anew by the copier's rules where the patch changed the image's size.
TEST(CliPatch, TheResultKeepsTheSourcesCopierLayout) {
  // Here the source CRC-32 in the BPS decides, so the text can be changed without setting the
  // header's checksum right.
  const Bytes plain = mkimage::ImageBytes(mkimage::RealImage(CartMapping::HiROM, 8, false));
  Bytes target = plain;
  const std::string text = "HIROM TEXT CHANGED";
  std::copy(text.begin(), text.end(), target.begin() + 0x18000);
  Bytes grown = plain;
  grown.resize(plain.size() + plain.size() / 2, 0x00);  // 12 Mbit
  struct Case {
    const char* Name;
    mkimage::CopierRecipe Recipe;
    // Points at the local target or grown, which have to outlive the cases.
    const Bytes* Target;
  };
  const Case cases[] = {
      {"game.gd3", {mkimage::Copier::GameDoctor, true, 0, false}, &target},
      {"game.ufo", {mkimage::Copier::SuperUfo, true, 0, false}, &target},
      {"game.swc", {mkimage::Copier::SuperWildCard, true, 0, false}, &target},
      {"grown.swc", {mkimage::Copier::SuperWildCard, true, 0, false}, &grown},
      {"grown.fig", {mkimage::Copier::ProFighter, true, 0, false}, &grown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TempDir dir;
    ASSERT_TRUE(mkimage::WriteFile(dir / c.Name, mkimage::CopierFileOf(plain, c.Recipe)));
    // The patch is made between plain images, while the file on disk is in the copier's form. The
    // program has to bring the image into plain order first, or the source CRC-32 would not match.
    ASSERT_TRUE(mkimage::WriteFile(
        dir / "fix.bps",
        test::BpsWriter(plain, c.Target->size()).TargetRead(*c.Target).End(*c.Target)));
    // The name out.bin hints at no copier, so the layout of the result has to come from the source
    // file.
    const auto run =
        RunVornis({"patch", "--no-dat", "-o", "out.bin", c.Name, "fix.bps"}, dir.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The builder makes the expected file from the patched image by the same recipe. For the grown
    // cases this includes the header for 12 Mbit, so a copy of the old header would fail here.
    EXPECT_TRUE(ReadBytes("out.bin") == mkimage::CopierFileOf(*c.Target, c.Recipe));
  }
}

// Patches are kept zipped with a readme: the one patch in a zip is taken, a member may be named,
// and an image inside an archive is patched into a copy beside it.
TEST(CliPatch, PatchesAndImagesInsideZips) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zip (Debian package zip) is not installed";
  const Bytes target = Translated(true);
  test::TempDir dir;
  ASSERT_TRUE(mkimage::WriteFile(dir / "game.sfc", Plain()));
  ASSERT_TRUE(mkimage::WriteFile(dir / "fix.ips", IpsOf(Plain(), target, 512)));
  // An image compared with itself gives a patch without records. It is only there to be the second
  // patch in two.zip.
  ASSERT_TRUE(mkimage::WriteFile(dir / "other.ips", IpsOf(Plain(), Plain(), 0)));
  ASSERT_TRUE(dir.AddFile("readme.txt", "Apply to the headered image.\n"));
  // Changing into the folder first makes zip store bare names, which the ARCHIVE#MEMBER names
  // below rely on.
  const std::string in = "cd " + dir.Path().string() + " && ";
  ASSERT_EQ(std::system((in + "zip -q fix.zip readme.txt fix.ips && zip -q two.zip fix.ips "
                              "other.ips && zip -q game.zip game.sfc readme.txt")
                            .c_str()),
            0);

  const auto taken =
      RunVornis({"patch", "--no-dat", "-o", "a.sfc", "game.sfc", "fix.zip"}, dir.Path());
  ASSERT_EQ(taken.ExitCode, 0) << taken.Err;
  // The readme comes first in the zip and is passed over. The first line of the output names the
  // member that was taken.
  EXPECT_EQ(taken.Out.substr(0, taken.Out.find('\n')), "game.sfc + fix.zip#fix.ips -> a.sfc");
  EXPECT_TRUE(ReadBytes("a.sfc") == target);

  const auto two =
      RunVornis({"patch", "--no-dat", "-o", "b.sfc", "game.sfc", "two.zip"}, dir.Path());
  EXPECT_EQ(two.ExitCode, 1);
  EXPECT_EQ(two.Err, "vornis: two.zip: holds more than one patch; name one as ARCHIVE#MEMBER\n");
  const auto named =
      RunVornis({"patch", "--no-dat", "-o", "b.sfc", "game.sfc", "two.zip#fix.ips"}, dir.Path());
  ASSERT_EQ(named.ExitCode, 0) << named.Err;
  EXPECT_TRUE(ReadBytes("b.sfc") == target);

  // The result takes its name and extension from the member game.sfc, not from game.zip, and the
  // archive itself is not the file written.
  const auto member = RunVornis({"patch", "--no-dat", "game.zip", "fix.ips"}, dir.Path());
  ASSERT_EQ(member.ExitCode, 0) << member.Err;
  EXPECT_EQ(member.Out.substr(0, member.Out.find('\n')),
            "game.zip#game.sfc + fix.ips -> game (patched).sfc");
  EXPECT_TRUE(ReadBytes("game (patched).sfc") == target);
}

TEST(CliPatch, HostilePatchesEndInAClearMessageAndNoFile) {
  const Bytes ips = IpsOf(Plain(), Translated(true), 0);
  // The record claims 0xFFFF bytes for offset 0x001000, but only three follow. It begins at byte
  // 5, right after the five-byte signature, and that is the position the message gives.
  Bytes lying = test::IpsWriter().Raw({0x00, 0x10, 0x00, 0xFF, 0xFF, 1, 2, 3}).End();
  // One action copies the whole image, so the patch is only 27 bytes long, the last 12 of them
  // three CRC-32s. With 7 bytes cut off, 20 are left; the last 12 are taken for the CRCs, and the
  // 8 before them hold the signature, the 3-byte source size and a single byte of the target size.
  const Bytes bps =
      test::BpsWriter(Plain(), Plain().size()).SourceRead(Plain().size()).End(Plain());
  Bytes hugeBps = test::BytesOf("BPS1");
  test::PutVar(hugeBps, Plain().size());
  // 80 MiB, above the 64 MiB limit. The number starts at byte 7, after the 4-byte signature and
  // the 3 bytes that 1048576 takes in BPS encoding.
  test::PutVar(hugeBps, std::uint64_t{80} << 20);
  test::PutVar(hugeBps, 0);
  test::PutCrc(hugeBps, test::Crc(Plain()));
  test::PutCrc(hugeBps, 0);
  // The patch's own CRC-32 covers every byte before it, so it has to be added last. With it and
  // the source CRC-32 right, the size is what the patch is refused for.
  test::PutCrc(hugeBps, test::Crc(hugeBps));
  struct Case {
    const char* Name;
    Bytes Patch;
    std::string Err;
  };
  // For the cut IPS the expected text stops before the byte number, which depends on where the
  // image's bytes differ. The huge offset 0x05000000 is 80 MiB, beyond the 24-bit offsets of a
  // plain IPS, so that case uses the writer's other form.
  const Case cases[] = {
      {"cut", Bytes(ips.begin(), ips.end() - 10), "vornis: game.sfc: cut: broken at byte "},
      {"lying", lying,
       "vornis: game.sfc: lying: broken at byte 5: a record reaches past the end of the patch\n"},
      {"huge", test::IpsWriter(true).Run(0x05000000, 16, 1).End(),
       "vornis: game.sfc: huge: broken at byte 5: a record writes past 64 MiB, larger than any "
       "cartridge image\n"},
      {"text", test::BytesOf("not a patch at all\n"),
       "vornis: game.sfc: text: not a patch: no IPS, IPS32, BPS or UPS signature\n"},
      // A BPS cut short: what is left of it ends before its numbers do.
      {"cut.bps", Bytes(bps.begin(), bps.end() - 7),
       "vornis: game.sfc: cut.bps: broken at byte 7: the patch ends inside the target size\n"},
      // A BPS whose target is larger than any cartridge.
      {"huge.bps", hugeBps,
       "vornis: game.sfc: huge.bps: broken at byte 7: the target size is too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TempDir dir;
    ASSERT_TRUE(mkimage::WriteFile(dir / "game.sfc", Plain()));
    ASSERT_TRUE(mkimage::WriteFile(dir / c.Name, c.Patch));
    const auto run = RunVornis({"patch", "--no-dat", "game.sfc", c.Name}, dir.Path());
    EXPECT_EQ(run.ExitCode, 1);
    // Compares only as much of the message as the case gives, so that the cut case can leave its
    // byte number open.
    EXPECT_EQ(run.Err.substr(0, c.Err.size()), c.Err);
    EXPECT_EQ(run.Out, "");
    // The patch's name may sort before or after game.sfc (cut before it, huge after), so the
    // expected list is sorted to match Entries. Nothing but the two inputs may be left.
    std::vector<std::string> left{c.Name, "game.sfc"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Entries(), left);
  }
}

}  // namespace
}  // namespace vornis
