// Copier files as each copier writes them (the fixture builder's own headers and interleave):
// the probe names the layout, reads the header the image keeps, undoes the interleave, and
// reads what the copier header says.
#include "cart/copier_layout.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cart/cart_kind.h"
#include "cart/copier_check.h"
#include "cart/header_place.h"
#include "cart/interleave.h"
#include "tests/cart/probe_fixture.h"
#include "tools/mkimage/copier_files.h"

namespace vornis::test {
namespace {

using mkimage::Copier;
using mkimage::CopierRecipe;

class CopierLayoutTest : public ProbeFixture {};

std::vector<std::uint8_t> Plain(CartMapping mapping, int mbit, const std::string& name) {
  mkimage::ImageRecipe r = mkimage::RealImage(mapping, mbit, false);
  r.Name = name;
  return mkimage::ImageBytes(mkimage::WithTrueChecksum(r));
}

struct LayoutCase {
  Copier kind;
  CopierLayout layout;
  const char* key;
  const char* formatName;
  bool interleavesHiRom;
};

const LayoutCase Layouts[] = {
    {Copier::SuperMagicom, CopierLayout::SuperMagicom, "smc", "Super Magicom", false},
    {Copier::SuperWildCard, CopierLayout::SuperWildCard, "swc", "Super Wild Card", false},
    {Copier::ProFighter, CopierLayout::ProFighter, "fig", "Pro Fighter", false},
    {Copier::GameDoctor, CopierLayout::GameDoctor, "gd3", "Game Doctor SF3", true},
    {Copier::SuperUfo, CopierLayout::SuperUfo, "ufo", "Super UFO", true},
};

// Every layout x size x mapping: the right layout, the header where the image keeps it (the
// name and the size read), the interleave told, and the copier header's fields matching.
TEST_F(CopierLayoutTest, EveryLayoutSizeAndMappingReadsAsThePlainImage) {
  struct Shape {
    CartMapping mapping;
    int mbit;
  };
  const Shape shapes[] = {
      {CartMapping::LoROM, 4},   {CartMapping::LoROM, 8},  {CartMapping::LoROM, 12},
      {CartMapping::LoROM, 16},  {CartMapping::LoROM, 24}, {CartMapping::LoROM, 32},
      {CartMapping::HiROM, 4},   {CartMapping::HiROM, 8},  {CartMapping::HiROM, 12},
      {CartMapping::HiROM, 16},  {CartMapping::HiROM, 24}, {CartMapping::HiROM, 32},
      {CartMapping::ExHiROM, 48}};
  for (const Shape& shape : shapes) {
    const std::vector<std::uint8_t> plain = Plain(shape.mapping, shape.mbit, "LAYOUT TEST");
    for (const LayoutCase& c : Layouts) {
      SCOPED_TRACE(std::string(c.key) + " " + CartMappingName(shape.mapping) + " " +
                   std::to_string(shape.mbit) + " Mbit");
      CopierRecipe recipe{c.kind, shape.mapping != CartMapping::LoROM, 0, false};
      const FileEntry e = WriteBytes("IMAGE.BIN", mkimage::CopierFileOf(plain, recipe));
      ASSERT_TRUE(Probe(e));
      EXPECT_EQ(CartInfo.Layout, c.layout);
      EXPECT_EQ(LayoutRow(CartInfo.Layout).Key, std::string(c.key));
      EXPECT_EQ(CartInfo.FormatName, c.formatName);
      EXPECT_EQ(CartInfo.Format, FormatSuperMagicom);
      EXPECT_EQ(CartInfo.HeaderSize, 512);
      EXPECT_EQ(CartInfo.Mapping, shape.mapping);
      EXPECT_EQ(CartInfo.Interleaved, c.interleavesHiRom && shape.mapping != CartMapping::LoROM);
      EXPECT_FALSE(CartInfo.InterleaveUnclear);
      EXPECT_EQ(CartInfo.RomName, "LAYOUT TEST");
      for (const CopierFieldCheck& check : CheckCopierHeader(CartInfo, e.Size))
        EXPECT_TRUE(check.Matches) << check.Field << ": " << check.Text();
    }
    // Headerless, the plain image as it is.
    const FileEntry e = WriteBytes("IMAGE.BIN", plain);
    ASSERT_TRUE(Probe(e));
    EXPECT_EQ(CartInfo.Layout, CopierLayout::Headerless);
    EXPECT_EQ(CartInfo.Mapping, shape.mapping);
    EXPECT_FALSE(CartInfo.Interleaved);
  }
}

// The design's rule stays the first question: a header whose bytes say nothing known is the
// design's Super Magicom; ID bytes in a file that cannot hold a header, or with bytes 17..32
// not summing to zero for a weak ID, are no header.
TEST_F(CopierLayoutTest, TheDesignedTestComesFirstAndStrongIdsStandAlone) {
  CopierHeader h{};
  EXPECT_EQ(TellCopierLayout(h, true, true), CopierLayout::SuperMagicom);
  EXPECT_EQ(TellCopierLayout(h, true, false), CopierLayout::Headerless);
  EXPECT_EQ(TellCopierLayout(h, false, true), CopierLayout::Headerless);
  // Pro Fighter's two bytes are too weak alone.
  h[4] = 0x77;
  h[5] = 0x83;
  EXPECT_EQ(TellCopierLayout(h, true, true), CopierLayout::ProFighter);
  EXPECT_EQ(TellCopierLayout(h, false, true), CopierLayout::Headerless);
  // A Game Doctor's memory map in bytes 17..32 never sums to zero; its name is proof.
  h = {};
  std::memcpy(h.data(), "GAME DOCTOR SF 3", 16);
  EXPECT_EQ(TellCopierLayout(h, false, true), CopierLayout::GameDoctor);
  h = {};
  std::memcpy(h.data() + 8, "SUPERUFO", 8);
  EXPECT_EQ(TellCopierLayout(h, false, true), CopierLayout::SuperUfo);
  h = {};
  h[8] = 0xAA;
  h[9] = 0xBB;
  h[10] = 0x04;
  EXPECT_EQ(TellCopierLayout(h, false, true), CopierLayout::SuperWildCard);
  h[10] = 0x05;  // a save file of the same copier: no image
  EXPECT_EQ(TellCopierLayout(h, false, true), CopierLayout::Headerless);
}

// What each header says, and a field that does not match the image said as such.
TEST_F(CopierLayoutTest, HeaderFieldsAreReadAndMismatchesTold) {
  mkimage::ImageRecipe r = mkimage::RealImage(CartMapping::HiROM, 8, false);
  r.RomType = 2;
  r.RamSizeCode = 3;  // 64 Kbit
  const std::vector<std::uint8_t> plain = mkimage::ImageBytes(mkimage::WithTrueChecksum(r));
  std::vector<std::uint8_t> file =
      mkimage::CopierFileOf(plain, CopierRecipe{Copier::SuperWildCard, true, 64, false});
  FileEntry e = WriteBytes("GAME.SWC", file);
  ASSERT_TRUE(Probe(e));
  EXPECT_EQ(CartInfo.CopierSays.DataBytes, 8 * 131072);
  EXPECT_EQ(CartInfo.CopierSays.HiRom, true);
  EXPECT_EQ(CartInfo.CopierSays.SramKbit, 64);
  EXPECT_EQ(CartInfo.CopierSays.MoreParts, false);
  for (const CopierFieldCheck& check : CheckCopierHeader(CartInfo, e.Size))
    EXPECT_TRUE(check.Matches) << check.Field << ": " << check.Text();

  // The same header saying 4 Mbit and LoROM.
  file[0] = 0x40;
  file[1] = 0x00;
  file[2] = static_cast<std::uint8_t>(file[2] & ~0x30);
  e = WriteBytes("GAME.SWC", file);
  ASSERT_TRUE(Probe(e));
  std::vector<std::string> texts;
  for (const CopierFieldCheck& check : CheckCopierHeader(CartInfo, e.Size))
    texts.push_back(std::string(check.Label) + check.Text());
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                " Copier Size: says 4Mbit, image is 8Mbit", "Copier HiROM: says no, image is yes",
                " Copier SRAM: 64Kbit, matches", "  More Parts: last part, matches"}));
}

// A Game Doctor file that says HiROM, with no sound header in either order: the order is said
// to be unknown rather than guessed.
TEST_F(CopierLayoutTest, AnOrderThatCannotBeToldIsSaidSo) {
  std::vector<std::uint8_t> plain(1 << 20, 0x5A);
  const std::vector<std::uint8_t> file =
      mkimage::CopierFileOf(plain, CopierRecipe{Copier::GameDoctor, true, 0, false});
  ASSERT_TRUE(Probe(WriteBytes("SF8.078", file)));
  EXPECT_EQ(CartInfo.Layout, CopierLayout::GameDoctor);
  EXPECT_FALSE(CartInfo.Interleaved);
  EXPECT_TRUE(CartInfo.InterleaveUnclear);
  EXPECT_NE(CopierLayoutText(CartInfo).find("order not told"), std::string::npos);
}

// The program's interleave against the builder's, both ways, at every block of the shapes
// that matter (a power of two, 12 and 24 Mbit, and the ExHiROM halves).
TEST(Interleave, PositionsAgreeWithTheBuildersInterleave) {
  for (const std::int64_t mbit : {4, 12, 24, 48}) {
    const std::int64_t size = mbit * 131072;
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < plain.size(); i += InterleaveBlockSize)
      std::memcpy(&plain[i], &i, sizeof i);
    const std::vector<std::uint8_t> file = mkimage::InterleaveBlocks(plain);
    for (std::int64_t p = 0; p < size; p += InterleaveBlockSize) {
      const std::int64_t f = InterleavedPosOfPlain(p, size);
      ASSERT_EQ(std::memcmp(&file[static_cast<std::size_t>(f)], &plain[static_cast<std::size_t>(p)],
                            sizeof(std::size_t)),
                0)
          << mbit << " Mbit, plain block at " << p;
      EXPECT_EQ(PlainPosOfInterleaved(f, size), p);
    }
    // Fed in the file's order in uneven pieces, the plain image comes out whole.
    PlainOrder order(size, true);
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < file.size(); at += 7777) {
      const std::size_t n = std::min<std::size_t>(7777, file.size() - at);
      order.Feed(std::span(file).subspan(at, n), [&](std::span<const std::uint8_t> b) {
        out.insert(out.end(), b.begin(), b.end());
      });
    }
    EXPECT_TRUE(out == plain) << mbit << " Mbit";
  }
}

// The map modes of the cartridge documentation, each at the place its boards keep the header.
TEST(HeaderPlaces, EveryMapModeAtItsPlace) {
  struct Row {
    const char* board;
    std::uint8_t mode;
    CartMapping place;
  } rows[] = {
      {"LoROM", 0x20, CartMapping::LoROM},     {"LoROM, fast", 0x30, CartMapping::LoROM},
      {"S-DD1", 0x22, CartMapping::LoROM},     {"S-DD1, fast", 0x32, CartMapping::LoROM},
      {"SA-1", 0x23, CartMapping::LoROM},      {"SA-1, fast", 0x33, CartMapping::LoROM},
      {"HiROM", 0x21, CartMapping::HiROM},     {"HiROM, fast", 0x31, CartMapping::HiROM},
      {"SPC7110", 0x2A, CartMapping::HiROM},   {"SPC7110, fast", 0x3A, CartMapping::HiROM},
      {"ExHiROM", 0x25, CartMapping::ExHiROM}, {"ExHiROM, fast", 0x35, CartMapping::ExHiROM},
  };
  for (const Row& r : rows)
    for (const CartMapping place : {CartMapping::LoROM, CartMapping::HiROM, CartMapping::ExHiROM})
      EXPECT_EQ(MapModeNamesPlace(place, r.mode), place == r.place)
          << r.board << " at " << CartMappingName(place);
  EXPECT_FALSE(MapModeNamesPlace(CartMapping::LoROM, 0x00));
  EXPECT_FALSE(MapModeNamesPlace(CartMapping::HiROM, 0xFF));
}

// SPC7110 images keep a 0x3A header at 0xFFC0; the probe reads it there.
TEST_F(CopierLayoutTest, Spc7110HeaderAtTheHiRomPlace) {
  mkimage::ImageRecipe r = mkimage::RealImage(CartMapping::HiROM, 40, false);
  r.Layout->MapMode = 0x3A;
  r.RomType = 0xF9;
  r.RomSizeCode = 12;
  r.Name = "SPC7110 TEST";
  const FileEntry e = WriteImage("SPC.SFC", mkimage::WithTrueChecksum(r));
  ASSERT_TRUE(Probe(e));
  EXPECT_EQ(CartInfo.Mapping, CartMapping::HiROM);
  EXPECT_EQ(CartInfo.HeaderOffset, 0xFFC0);
  EXPECT_EQ(CartInfo.RomName, "SPC7110 TEST");
  EXPECT_EQ(CartInfo.RomSizeMbit, 32);
}

}  // namespace
}  // namespace vornis::test

namespace vornis::test {
namespace {

class CartKindTest : public ProbeFixture {};

// A Sufami Turbo game and its BIOS by their first bytes, a Satellaview pack by its header:
// each named as what it is, with its own title and date, where a cartridge's reading would
// run its title into the flags.
TEST_F(CartKindTest, SatellaviewAndSufamiTurboAreToldByTheirOwnHeaders) {
  std::vector<std::uint8_t> st(1 << 19, 0x11);
  std::memcpy(st.data(), "BANDAI SFC-ADX\0\0POCKET TEST   ", 30);
  ASSERT_TRUE(Probe(WriteBytes("POCKET.ST", st)));
  EXPECT_EQ(CartInfo.KindCode, static_cast<std::uint8_t>(CartKind::SufamiTurbo));
  EXPECT_EQ(CartInfo.KindTitle, "POCKET TEST");
  std::memcpy(st.data() + 0x10, "SFC-ADX BACKUP", 14);
  ASSERT_TRUE(Probe(WriteBytes("BIOS.ST", st)));
  EXPECT_EQ(CartInfo.KindCode, static_cast<std::uint8_t>(CartKind::SufamiTurboBios));

  std::vector<std::uint8_t> bs(1 << 20, 0x00);
  std::uint8_t* h = bs.data() + 0x7FC0;
  std::memcpy(h, "BROADCAST PACK  ", 16);
  h[0x10] = 0x01;  // block allocation
  h[0x16] = 4 << 4;
  h[0x17] = 12 << 3;
  h[0x18] = 0x20;
  h[0x19] = 0x00;
  h[0x1A] = 0x33;
  ASSERT_TRUE(Probe(WriteBytes("PACK.BS", bs)));
  EXPECT_EQ(CartInfo.KindCode, static_cast<std::uint8_t>(CartKind::Satellaview));
  EXPECT_EQ(CartInfo.KindTitle, "BROADCAST PACK");
  EXPECT_EQ(CartKindText(CartInfo.KindCode, CartInfo.KindMonth, CartInfo.KindDay),
            "Satellaview memory pack, dated 4/12");

  // A cartridge whose own header vouches for its place stays a cartridge.
  ASSERT_TRUE(Probe(WriteImage("CART.SFC", mkimage::RealImage(CartMapping::LoROM, 8, false))));
  EXPECT_EQ(CartInfo.KindCode, 0);
}

}  // namespace
}  // namespace vornis::test
