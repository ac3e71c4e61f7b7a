#include "cart/header_place.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "tests/cart/probe_fixture.h"

namespace vornis::test {
namespace {

using mkimage::ImageRecipe;
using mkimage::RealImage;

class HeaderPlaceTest : public ProbeFixture {};

ImageRecipe Named(ImageRecipe r, const std::string& name) {
  r.Name = name;
  return mkimage::WithTrueChecksum(r);
}

// A header at pos that vouches for HiROM with every field, over whatever the image holds.
void PutHiRomDecoy(std::vector<std::uint8_t>& bytes, std::size_t pos) {
  std::memset(&bytes[pos], ' ', 21);
  std::memcpy(&bytes[pos], "DECOY", 5);
  bytes[pos + MapModeAt] = 0x21;
  bytes[pos + RomSizeCodeAt] = 10;
  bytes[pos + ComplementAt] = 0x34;
  bytes[pos + ComplementAt + 1] = 0x12;
  bytes[pos + ChecksumAt] = 0xCB;
  bytes[pos + ChecksumAt + 1] = 0xED;
  bytes[pos + ResetVectorAt + 1] = 0x80;
}

TEST_F(HeaderPlaceTest, ReadsTheHeaderWhereTheCartridgeKeepsIt) {
  struct Case {
    const char* what;
    std::function<std::vector<std::uint8_t>()> bytes;
    ImageFormat format;
    CartMapping mapping;
    std::int64_t headerAt;
    std::string name;
    std::int32_t romMbit;
  } cases[] = {
      {"HiROM, true checksum, zeroed first bank",
       [] { return ImageBytes(Named(RealImage(CartMapping::HiROM, 8, false), "HIGH ROAD")); },
       FormatMultiGameDoctor, CartMapping::HiROM, 0xFFC0, "HIGH ROAD", 8},
      {"the same behind a copier header",
       [] { return ImageBytes(Named(RealImage(CartMapping::HiROM, 8, true), "HIGH ROAD")); },
       FormatSuperMagicom, CartMapping::HiROM, 0x101C0, "HIGH ROAD", 8},
      {"HiROM, wrong checksum: map mode, name and reset vector agree",
       [] {
         ImageRecipe r = RealImage(CartMapping::HiROM, 8, false);
         r.Name = "BAD SUM";
         r.Layout->Checksum = 0x1234;
         r.Layout->Complement = 0x1234;
         return ImageBytes(r);
       },
       FormatMultiGameDoctor, CartMapping::HiROM, 0xFFC0, "BAD SUM", 8},
      {"HiROM, blank name and the assembler's placeholder pair",
       [] {
         ImageRecipe r = RealImage(CartMapping::HiROM, 4, false);
         r.Name = std::string(21, ' ');
         r.RomSizeCode = 9;
         r.Layout->Checksum = 0x5555;
         r.Layout->Complement = 0xAAAA;
         r.Layout->ResetVector = 0x0000;
         return ImageBytes(r);
       },
       FormatMultiGameDoctor, CartMapping::HiROM, 0xFFC0, std::string(21, ' '), 4},
      {"ExHiROM, 48 Mbit",
       [] { return ImageBytes(Named(RealImage(CartMapping::ExHiROM, 48, false), "WIDE")); },
       FormatMultiGameDoctor, CartMapping::ExHiROM, 0x40FFC0, "WIDE", 64},
      {"LoROM with a HiROM decoy at 0xFFC0",
       [] {
         std::vector<std::uint8_t> b = ImageBytes(RealImage(CartMapping::LoROM, 8, false));
         PutHiRomDecoy(b, 0xFFC0);
         return b;
       },
       FormatMultiGameDoctor, CartMapping::LoROM, 0x7FC0, "VORNIS TEST CART", 8},
      {"headerless LoROM with zeros at 17..32",
       [] {
         ImageRecipe r = RealImage(CartMapping::LoROM, 8, false);
         r.HeaderSumBytes = std::array<std::uint8_t, 16>{};
         return ImageBytes(mkimage::WithTrueChecksum(r));
       },
       FormatMultiGameDoctor, CartMapping::LoROM, 0x7FC0, "VORNIS TEST CART", 8},
      {"FastROM HiROM (map mode 0x31)",
       [] {
         ImageRecipe r = RealImage(CartMapping::HiROM, 8, false);
         r.Layout->MapMode = 0x31;
         return ImageBytes(Named(r, "FAST ROAD"));
       },
       FormatMultiGameDoctor, CartMapping::HiROM, 0xFFC0, "FAST ROAD", 8},
      {"a checksum pair that agrees under a map mode of another mapping",
       [] {
         ImageRecipe r = RealImage(CartMapping::HiROM, 8, false);
         r.Layout->MapMode = 0x20;
         return ImageBytes(Named(r, "WRONG MODE"));
       },
       FormatMultiGameDoctor, CartMapping::LoROM, 0x7FC0, "", 0},
      {"an all-zero title is no name, whatever the reset vector says",
       [] {
         ImageRecipe r = RealImage(CartMapping::HiROM, 8, false);
         r.Name = "";
         r.Layout->Checksum = 0x1234;
         r.Layout->Complement = 0x1234;
         return ImageBytes(r);
       },
       FormatMultiGameDoctor, CartMapping::LoROM, 0x7FC0, "", 0},
      {"HiROM and ExHiROM both vouched for, as strongly: a tie stays at 0x7FC0",
       [] {
         std::vector<std::uint8_t> b =
             ImageBytes(Named(RealImage(CartMapping::ExHiROM, 48, false), "WIDE"));
         PutHiRomDecoy(b, 0xFFC0);
         return b;
       },
       FormatMultiGameDoctor, CartMapping::LoROM, 0x7FC0, "", 0},
      {"a HiROM map mode alone is not enough",
       [] {
         ImageRecipe r = RealImage(CartMapping::HiROM, 8, false);
         r.Layout->Checksum = 0x1234;
         r.Layout->Complement = 0x1234;
         r.Layout->ResetVector = 0x0000;
         return ImageBytes(r);
       },
       FormatMultiGameDoctor, CartMapping::LoROM, 0x7FC0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Probe(WriteBytes("GAME.SMC", c.bytes())));
    EXPECT_EQ(CartInfo.Format, c.format);
    EXPECT_EQ(CartInfo.Mapping, c.mapping);
    EXPECT_EQ(CartInfo.HeaderOffset, c.headerAt);
    // The design's name is 22 bytes: the map-mode byte ends it when the title fills its 21.
    EXPECT_EQ(CartInfo.RomName.str(), c.name);
    EXPECT_EQ(CartInfo.RomSizeMbit, c.romMbit);
  }
}

// Random bytes everywhere but the fields the design reads at 0x7FC0, which look like a header:
// 0x7FC0 is kept, even against places that vouch for themselves.
TEST(HeaderPlaceRule, ADesignedHeaderAt0x7FC0IsAlwaysKept) {
  std::mt19937 random(0x7FC0);
  auto byte = [&] { return static_cast<std::uint8_t>(random()); };
  for (int round = 0; round < 20000; ++round) {
    HeaderBlock lo{}, hi{}, exHi{};
    for (auto* b : {&lo, &hi, &exHi})
      for (auto& x : *b) x = byte();
    const std::size_t length = 1 + random() % 21;
    for (std::size_t i = 0; i < 21; ++i) {
      const std::uint8_t printable =
          static_cast<std::uint8_t>(random() % 2 ? 0x20 + random() % 0x5F : 0xA1 + random() % 0x3F);
      lo[i] = i < length ? printable : round % 2 ? 0x00 : 0x20;
    }
    lo[RomSizeCodeAt] = static_cast<std::uint8_t>(7 + random() % 7);
    if (round % 3 == 0) {  // the other places vouch for themselves
      hi[MapModeAt] = 0x21;
      exHi[MapModeAt] = 0x35;
      for (auto* b : {&hi, &exHi}) {
        (*b)[ComplementAt] = static_cast<std::uint8_t>(~(*b)[ChecksumAt]);
        (*b)[ComplementAt + 1] = static_cast<std::uint8_t>(~(*b)[ChecksumAt + 1]);
      }
    }
    ASSERT_EQ(ChooseHeaderPlace(lo, &hi, &exHi), CartMapping::LoROM) << "round " << round;
  }
}

// The same through the probe, on whole files of random bytes.
TEST_F(HeaderPlaceTest, RandomImagesWithADesignedHeaderReadAt0x7FC0) {
  std::mt19937 random(0xFFC0);
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE(round);
    const bool headered = round % 2 == 1;
    const std::size_t base = headered ? 512 : 0;
    std::vector<std::uint8_t> bytes(base + (std::size_t{1} << 17));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    if (headered) std::fill(bytes.begin() + 17, bytes.begin() + 33, 0);
    if (!headered && bytes[17] == 0) bytes[17] = 1;  // some byte makes the sum non-zero
    std::memset(&bytes[base + 0x7FC0], 0, 21);
    std::memcpy(&bytes[base + 0x7FC0], "RANDOM CART", 11);
    bytes[base + 0x7FC0 + RomSizeCodeAt] = 8;
    PutHiRomDecoy(bytes, base + 0xFFC0);
    ASSERT_TRUE(Probe(WriteBytes("RANDOM.SMC", bytes)));
    EXPECT_EQ(CartInfo.Mapping, CartMapping::LoROM);
    EXPECT_EQ(CartInfo.HeaderOffset, static_cast<std::int64_t>(base) + 0x7FC0);
    EXPECT_EQ(CartInfo.RomName.str(), "RANDOM CART");
  }
}

}  // namespace
}  // namespace vornis::test
