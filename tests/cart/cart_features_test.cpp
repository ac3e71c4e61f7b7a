#include "cart/cart_features.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cart/probe.h"
#include "tests/cart/probe_fixture.h"

namespace vornis {
namespace {

using Chips = std::vector<std::string>;

// Header bytes with the fields under test; offsets count from the header's first byte, so the
// extended header lies at -16..-1.
struct Bytes {
  CartHeaderBytes b{};
  Bytes& At(int headerOffset, std::uint8_t value) {
    b[static_cast<std::size_t>(headerOffset + static_cast<int>(ExtendedHeaderSize))] = value;
    return *this;
  }
  Bytes& Text(int headerOffset, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      At(headerOffset + static_cast<int>(i), static_cast<std::uint8_t>(text[i]));
    return *this;
  }
};
constexpr int MapMode = 0x15, Type = 0x16, Region = 0x19, Licensee = 0x1A;
constexpr int MakerCode = -16, GameCode = -14, ExpansionRam = -3, Subtype = -1;

TEST(CartFeaturesTest, TypeByteNamesChipsAndMemory) {
  struct Case {
    std::uint8_t type, mapMode, subtype;
    Chips chips;
    bool ram, battery, rtc, known;
  } cases[] = {
      {0x00, 0x20, 0, {}, false, false, false, true},
      {0x01, 0x20, 0, {}, true, false, false, true},
      {0x02, 0x21, 0, {}, true, true, false, true},
      {0x03, 0x20, 0, {"DSP"}, false, false, false, true},
      {0x05, 0x21, 0, {"DSP"}, true, true, false, true},
      {0x13, 0x20, 0, {"SuperFX"}, false, false, false, true},
      {0x15, 0x20, 0, {"SuperFX"}, true, true, false, true},
      {0x1A, 0x20, 0, {"SuperFX"}, true, true, false, true},
      {0x25, 0x20, 0, {"OBC1"}, true, true, false, true},
      {0x35, 0x23, 0, {"SA-1"}, true, true, false, true},
      {0x43, 0x32, 0, {"S-DD1"}, false, false, false, true},
      {0x55, 0x31, 0, {"S-RTC"}, true, true, true, true},
      {0xE3, 0x20, 0, {"other"}, false, false, false, true},
      {0xF5, 0x3A, 0x00, {"SPC7110"}, true, true, false, true},
      {0xF9, 0x3A, 0x00, {"SPC7110"}, true, true, true, true},
      {0xF6, 0x30, 0x01, {"ST010/ST011"}, false, true, false, true},
      {0xF5, 0x30, 0x02, {"ST018"}, true, true, false, true},
      {0xF3, 0x20, 0x10, {"Cx4"}, false, false, false, true},
      {0xF3, 0x20, 0x77, {"custom"}, false, false, false, true},
      {0xF3, 0x3A, 0x77, {"SPC7110"}, false, false, false, true},
      {0x73, 0x20, 0, {"custom"}, false, false, false, true},
      // A low nibble that names no layout says nothing, not even a chip of its high nibble.
      {0x07, 0x20, 0, {}, false, false, false, false},
      {0x3B, 0x23, 0, {}, false, false, false, false},
      {0xFF, 0x20, 0, {}, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "type " << int{c.type});
    const CartFeatures f =
        DescribeCart(Bytes{}.At(Type, c.type).At(MapMode, c.mapMode).At(Subtype, c.subtype).b);
    EXPECT_EQ(f.Chips, c.chips);
    EXPECT_EQ(f.HasRam, c.ram);
    EXPECT_EQ(f.HasBattery, c.battery);
    EXPECT_EQ(f.HasRtc, c.rtc);
    EXPECT_EQ(f.KnownType, c.known);
  }
}

TEST(CartFeaturesTest, RegionVideoAndSpeed) {
  struct Case {
    std::uint8_t region, mapMode;
    const char* name;
    const char* video;
    bool fast;
  } cases[] = {
      {0x00, 0x20, "Japan", "NTSC", false},  {0x01, 0x30, "USA", "NTSC", true},
      {0x02, 0x21, "Europe", "PAL", false},  {0x03, 0x20, "Sweden", "PAL", false},
      {0x04, 0x20, "Finland", "PAL", false}, {0x05, 0x20, "Denmark", "PAL", false},
      {0x06, 0x31, "France", "PAL", true},   {0x09, 0x20, "Germany", "PAL", false},
      {0x0D, 0x20, "Korea", "NTSC", false},  {0x0E, 0x20, "International", "", false},
      {0x10, 0x20, "Brazil", "NTSC", false}, {0x11, 0x35, "Australia", "PAL", true},
      {0x12, 0x20, "", "", false},           {0xFF, 0xFF, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "region " << int{c.region});
    const CartFeatures f = DescribeCart(Bytes{}.At(Region, c.region).At(MapMode, c.mapMode).b);
    EXPECT_EQ(f.RegionCode, c.region);
    EXPECT_EQ(f.RegionName, c.name);
    EXPECT_EQ(f.Video, c.video);
    EXPECT_EQ(f.FastRom, c.fast);
  }
}

TEST(CartFeaturesTest, ExtendedHeaderOnlyWhenTheLicenseeByteSaysSo) {
  Bytes ext;
  ext.Text(MakerCode, "01").Text(GameCode, "ABCE").At(ExpansionRam, 5).At(Licensee, 0x33);
  CartFeatures f = DescribeCart(ext.b);
  EXPECT_TRUE(f.HasExtendedHeader);
  EXPECT_EQ(f.MakerCode, "01");
  EXPECT_EQ(f.GameCode, "ABCE");
  EXPECT_EQ(f.ExpansionRamKbit, 256);
  EXPECT_EQ(f.LicenseeCode, "01");
  EXPECT_EQ(f.LicenseeName, "Nintendo R&D1");

  // The same bytes under an old licensee code are no extended header.
  f = DescribeCart(ext.At(Licensee, 0xA4).b);
  EXPECT_FALSE(f.HasExtendedHeader);
  EXPECT_EQ(f.MakerCode, "");
  EXPECT_EQ(f.GameCode, "");
  EXPECT_EQ(f.ExpansionRamKbit, 0);
  EXPECT_EQ(f.LicenseeCode, "A4");
  EXPECT_EQ(f.LicenseeName, "Konami");

  // Bytes from the file that are no printable ASCII never reach a text; an expansion code of
  // 0 is none, and a huge one stays a number.
  f = DescribeCart(Bytes{}
                       .Text(MakerCode, "\x1B[")
                       .Text(GameCode, "\x7F\x07\xFF ")
                       .At(ExpansionRam, 0xFF)
                       .At(Licensee, 0x33)
                       .b);
  EXPECT_EQ(f.MakerCode, "?[");
  EXPECT_EQ(f.GameCode, "??? ");
  EXPECT_EQ(f.ExpansionRamKbit, std::int64_t{1} << 30);
  EXPECT_EQ(f.LicenseeName, "");
  EXPECT_EQ(DescribeCart(Bytes{}.At(Licensee, 0x33).b).ExpansionRamKbit, 0);
}

TEST(CartFeaturesTest, LicenseeNamesFromBothLists) {
  struct Old {
    std::uint8_t code;
    const char* name;
  } olds[] = {{0x01, "Nintendo"}, {0x08, "Capcom"}, {0xA4, "Konami"}, {0xC3, "Square"},
              {0xFF, "LJN"},      {0x33, ""},       {0x02, ""},       {0xB6, "HAL Laboratory"}};
  for (const Old& c : olds) EXPECT_EQ(OldLicenseeName(c.code), c.name) << int{c.code};
  struct New {
    const char* code;
    const char* name;
  } news[] = {
      {"01", "Nintendo R&D1"},
      {"9H", "Bottom Up"},
      {"DK", "Kodansha"},
      // Two hexadecimal digits the new list lacks are the old code of that number.
      {"C3", "Square"},
      {"02", ""},
      {"ZZ", ""},
      {"c3", ""},
      {"0", ""},
      {"A4X", ""},
  };
  for (const New& c : news) EXPECT_EQ(NewMakerName(c.code), c.name) << c.code;
}

class CartFeaturesProbeTest : public test::ProbeFixture {};

TEST_F(CartFeaturesProbeTest, TheProbeKeepsTheBytesAroundTheHeaderItChose) {
  for (const bool copier : {false, true}) {
    SCOPED_TRACE(copier ? "headered" : "headerless");
    mkimage::ImageRecipe recipe = mkimage::RealImage(CartMapping::HiROM, 8, copier);
    recipe.Layout->MapMode = 0x31;
    recipe.RomType = 0xF5;
    recipe.MakerHigh = 0x01;
    recipe.MakerLow = 0x33;
    recipe.ExtendedHeader = mkimage::ExtendedHeaderOf("8N", "AXYE", 3, 0x10);
    recipe = mkimage::WithTrueChecksum(recipe);
    ASSERT_TRUE(Probe(WriteImage("FEATURES.SMC", recipe)));
    ASSERT_EQ(CartInfo.Mapping, CartMapping::HiROM);
    const CartFeatures f = DescribeCart(CartInfo);
    EXPECT_EQ(f.Chips, Chips{"Cx4"});
    EXPECT_TRUE(f.FastRom);
    EXPECT_EQ(f.RegionName, "USA");
    EXPECT_EQ(f.MakerCode, "8N");
    EXPECT_EQ(f.GameCode, "AXYE");
    EXPECT_EQ(f.ExpansionRamKbit, 64);
  }
}

}  // namespace
}  // namespace vornis
