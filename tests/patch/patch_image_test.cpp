// The IPS header choice on evidence the command-line tests leave out: a record in the first 512
// bytes, and no evidence at all, for a file with and without a copier header.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "patch/patch_image.h"
#include "patch/patch_numbers.h"
#include "tests/support/patch_writer.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::Bytes;

PlainImage ImageOf(bool headered) {
  const Bytes plain = mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 8, false));
  PlainImage image;
  image.Bytes = plain;
  image.SourceSize = static_cast<std::int64_t>(plain.size());
  if (headered) image.CopierHeader = Bytes(512, 0);
  return image;
}

TEST(IpsHeaderChoice, TheWeakerEvidenceInOrder) {
  struct Case {
    const char* Name;
    bool FileHeadered;
    Bytes Patch;
    bool ChosenHeadered;
    const char* Why;
  };
  // Records far from the cartridge header, so that its checksum tells nothing either way.
  const Case cases[] = {
      {"a record where a copier header would be", true,
       test::IpsWriter().Data(0x100, {1, 2, 3}).Data(0x40000, {4}).End(), false,
       "as made for a headerless image: a record writes at byte 256, where a copier header "
       "would be"},
      {"nothing tells, a headerless file", false, test::IpsWriter().Data(0x40000, {4}).End(), false,
       "as made for a headerless image: nothing in the patch tells, so as the file is (it has "
       "none); --headered or --headerless chooses"},
      {"nothing tells, a headered file", true, test::IpsWriter().Data(0x40000, {4}).End(), true,
       "as made for an image with a copier header: nothing in the patch tells, so as the file is "
       "(it has a copier header); --headered or --headerless chooses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const PatchInput input{"p.ips", c.Patch};
    const PatchImageResult result = PatchImage(ImageOf(c.FileHeadered), std::span(&input, 1), {});
    ASSERT_TRUE(result) << result.Error;
    ASSERT_EQ(result->Steps.size(), 1u);
    EXPECT_EQ(result->Steps[0].Headered, c.ChosenHeadered);
    EXPECT_EQ(result->Steps[0].Why, c.Why);
    EXPECT_EQ(result->Image.Bytes[0x40000 - (c.ChosenHeadered ? 512 : 0)], 4);
  }
}

// A UPS applied to its own target undoes itself, and says so.
TEST(PatchImage, AUpsOnItsTargetGivesItsSourceBack) {
  PlainImage image = ImageOf(false);
  const Bytes source = image.Bytes;
  Bytes target = source;
  target[0x40000] ^= 0xFF;
  target.resize(target.size() + 32768, 0xEE);
  const Bytes ups = test::MakeUpsPatch(source, target);
  image.Bytes = target;
  image.SourceSize = static_cast<std::int64_t>(target.size());
  const PatchInput input{"fix.ups", ups};
  const PatchImageResult result = PatchImage(std::move(image), std::span(&input, 1), {});
  ASSERT_TRUE(result) << result.Error;
  EXPECT_EQ(result->Image.Bytes, source);
  EXPECT_EQ(result->Steps[0].Why,
            "as made for a headerless image: the image's CRC-32 is the patch's target, so it is "
            "undone, back to its source");
  EXPECT_TRUE(result->Steps[0].TargetCrcAgrees);
}

// A BPS whose result is not the target it states, or whose own bytes do not hash to its own
// CRC-32, is refused; --force applies it and says what was passed over.
TEST(PatchImage, ABpsThatBreaksItsPromiseIsRefusedUnlessForced) {
  const Bytes source = ImageOf(false).Bytes;
  Bytes target = source;
  target[0x50000] = 0x42;
  Bytes claimed = target;
  claimed[0x50001] = 0x43;
  const auto write = [&](const Bytes& states) {
    return test::BpsWriter(source, target.size())
        .SourceRead(0x50000)
        .TargetRead({0x42})
        .SourceRead(target.size() - 0x50001)
        .End(states);
  };
  const Bytes lying = write(claimed);
  Bytes damaged = write(target);
  // The byte the TargetRead stores (after its action, 0x81): the actions still hold together,
  // its own CRC-32 no longer does.
  const Bytes mark = {0x81, 0x42};
  const auto stored = std::search(damaged.begin(), damaged.end(), mark.begin(), mark.end());
  ASSERT_NE(stored, damaged.end());
  *(stored + 1) ^= 0x01;
  struct Case {
    const char* Name;
    const Bytes& Patch;
    std::string Refusal;
    std::string Forced;
  };
  const Case cases[] = {
      {"lying.bps", lying,
       "lying.bps: the result is not what the patch promised: target CRC-32 " +
           Crc32Hex(test::Crc(claimed)) + ", result " + Crc32Hex(test::Crc(target)),
       "the result's CRC-32 " + Crc32Hex(test::Crc(target)) + " is not the target's " +
           Crc32Hex(test::Crc(claimed))},
      {"damaged.bps", damaged,
       "damaged.bps: damaged: its bytes do not hash to the CRC-32 it states (--force applies it "
       "all the same)",
       "the patch's own CRC-32 is wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const PatchInput input{c.Name, c.Patch};
    const PatchImageResult refused = PatchImage(ImageOf(false), std::span(&input, 1), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error, c.Refusal);
    PatchImageOptions force;
    force.Force = true;
    const PatchImageResult forced = PatchImage(ImageOf(false), std::span(&input, 1), force);
    ASSERT_TRUE(forced) << forced.Error;
    ASSERT_FALSE(forced->Steps[0].Forced.empty());
    EXPECT_EQ(forced->Steps[0].Forced[0], c.Forced);
  }
}

// Patches in order, each on the result of the one before; one that breaks refuses the whole and
// says which it was.
TEST(PatchImage, PatchesInOrderAndTheOneThatBreaksNamed) {
  const Bytes first = test::IpsWriter().Data(0x40000, {7, 7}).End();
  const Bytes second = test::IpsWriter().Data(0x40001, {9}).End();
  const Bytes broken = test::IpsWriter().Data(0x40001, {9}).Body();
  const PatchInput both[] = {{"first.ips", first}, {"second.ips", second}};
  const PatchImageResult ok = PatchImage(ImageOf(false), both, {});
  ASSERT_TRUE(ok) << ok.Error;
  EXPECT_EQ(ok->Image.Bytes[0x40000], 7);
  EXPECT_EQ(ok->Image.Bytes[0x40001], 9);
  const PatchInput withBroken[] = {{"first.ips", first}, {"broken.ips", broken}};
  const PatchImageResult refused = PatchImage(ImageOf(false), withBroken, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error, "broken.ips: broken at byte 11: the patch ends before its end marker");
}

}  // namespace
}  // namespace vornis
