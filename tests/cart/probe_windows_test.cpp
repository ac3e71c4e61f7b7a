// The probe on the windows of a stream reads an image exactly as the probe on its file does:
// the windows hold every byte the probe looks at, wherever the stream's pieces are cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "cart/header_place.h"
#include "cart/probe_windows.h"
#include "tests/cart/probe_fixture.h"

namespace vornis {
namespace {

using mkimage::ImageRecipe;

bool SameRecord(const CartInfoRecord& a, const CartInfoRecord& b) {
  return a.Format == b.Format && a.DefaultTarget == b.DefaultTarget &&
         a.FormatName.view() == b.FormatName.view() && a.RomName.view() == b.RomName.view() &&
         a.RomType == b.RomType && a.Version == b.Version && a.RomSizeMbit == b.RomSizeMbit &&
         a.RamSizeKbit == b.RamSizeKbit && a.MakerId == b.MakerId && a.HeaderSize == b.HeaderSize &&
         a.HeaderOffset == b.HeaderOffset && a.Mapping == b.Mapping &&
         a.HeaderBytes == b.HeaderBytes;
}

using ProbeWindowsTest = test::ProbeFixture;

TEST_F(ProbeWindowsTest, TheWindowsOfAStreamProbeAsTheFileDoes) {
  struct Case {
    const char* what;
    ImageRecipe recipe;
  };
  ImageRecipe tooShort;
  tooShort.Size = 0x7E00;
  ImageRecipe justFields;
  justFields.Size = 0x8000;
  const Case cases[] = {
      {"LoROM, headerless", mkimage::RealImage(CartMapping::LoROM, 4, false)},
      {"LoROM, headered", mkimage::RealImage(CartMapping::LoROM, 4, true)},
      {"HiROM, headerless", mkimage::RealImage(CartMapping::HiROM, 8, false)},
      {"HiROM, headered", mkimage::RealImage(CartMapping::HiROM, 8, true)},
      {"ExHiROM, headered", mkimage::RealImage(CartMapping::ExHiROM, 48, true)},
      {"the smallest image", justFields},
      {"too short for the header", tooShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileEntry entry = WriteImage("IMAGE", c.recipe);
    const ProbeResult probed = ProbeImage(entry);
    const bool onFile = probed.IsImage();
    const CartInfoRecord& fromFile = probed.Info;
    const std::vector<std::uint8_t> bytes = mkimage::ImageBytes(c.recipe);
    // Pieces of 1, then of a size that cuts every window somewhere.
    for (const std::size_t piece : {std::size_t{4093}, std::size_t{65536}, std::size_t{1}}) {
      if (piece == 1 && bytes.size() > (1 << 20)) continue;
      ProbeWindows windows(static_cast<std::int64_t>(bytes.size()));
      for (std::size_t at = 0; static_cast<std::int64_t>(at) < windows.NeededEnd(); at += piece)
        windows.Feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
      int fileError = -1;
      const std::optional<CartInfoRecord> fromWindows = ProbeSourceImage(windows, fileError);
      EXPECT_EQ(fileError, 0);
      ASSERT_EQ(fromWindows.has_value(), onFile) << piece;
      if (onFile) {
        EXPECT_TRUE(SameRecord(*fromWindows, fromFile)) << piece;
      }
    }
  }
}

TEST_F(ProbeWindowsTest, KeepsAFewKilobytesOfAnyImage) {
  ProbeWindows windows(std::int64_t{64} << 20);
  EXPECT_LE(windows.NeededEnd(), ExHiRomHeaderAt + 1024);
  const std::vector<std::uint8_t> chunk(1 << 20, 0xAB);
  for (int i = 0; i < 5; ++i) windows.Feed(chunk);
  std::uint8_t b[64];
  // A range outside every window reads as nothing rather than as made-up bytes.
  EXPECT_EQ(windows.ReadAt(b, 64, 0x200000), 0);
  EXPECT_EQ(windows.ReadAt(b, 64, ExHiRomHeaderAt), 64);
}

}  // namespace
}  // namespace vornis
