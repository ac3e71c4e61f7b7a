#pragma once
// A fresh temporary directory per test, made the current one (the probe opens the bare entry
// name there), with helpers that write fixture images and check a refused probe. Probes go
// into one record kept from probe to probe, as the screens keep theirs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cart/cart_info.h"
#include "cart/probe.h"
#include "common/file_entry.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::test {

class ProbeFixture : public ::testing::Test {
 protected:
  // Probes the entry into CartInfo: true for an image. A file error fails the test.
  bool Probe(const FileEntry& entry) {
    const ProbeResult result = ProbeImage(entry);
    EXPECT_NE(result.Outcome, ProbeOutcome::FileError) << entry.Name << ": " << result.Errno;
    result.StoreIn(CartInfo);
    return result.IsImage();
  }

  // An entry as the browser lists a regular file.
  static FileEntry Entry(const std::string& name, std::int64_t size) {
    return FileEntry{name, AttrArchive, 0, size, 1};
  }
  static FileEntry WriteImage(const std::string& name, const mkimage::ImageRecipe& recipe) {
    EXPECT_TRUE(mkimage::WriteImage(name, recipe)) << name;
    return Entry(name, recipe.Size);
  }
  static FileEntry WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    EXPECT_TRUE(mkimage::WriteFile(name, bytes)) << name;
    return Entry(name, static_cast<std::int64_t>(bytes.size()));
  }

  // A record no probe would produce, to see which fields a refused probe leaves alone.
  static CartInfoRecord Marked() {
    CartInfoRecord r;
    r.Format = FormatSuperMagicom;
    r.DefaultTarget = FormatBinaryImage;
    r.FormatName = "marker";
    r.RomName = "EARLIER PROBE";
    r.RomType = 77;
    r.Version = 66;
    r.RomSizeMbit = 12345;
    r.RamSizeKbit = 54321;
    r.MakerId = 0xBEEF;
    r.HeaderSize = 99;
    r.MakerName = "Earlier Maker";
    return r;
  }

  // Not an image: only FormatName and Format change.
  void ExpectNotAnImage(const FileEntry& entry) {
    CartInfo = Marked();
    EXPECT_FALSE(Probe(entry));
    const CartInfoRecord m = Marked();
    EXPECT_EQ(CartInfo.FormatName.str(), "Not an image");
    EXPECT_EQ(CartInfo.Format, FormatNotAnImage);
    EXPECT_EQ(CartInfo.DefaultTarget, m.DefaultTarget);
    EXPECT_EQ(CartInfo.RomName.str(), m.RomName.str());
    EXPECT_EQ(CartInfo.RomType, m.RomType);
    EXPECT_EQ(CartInfo.Version, m.Version);
    EXPECT_EQ(CartInfo.RomSizeMbit, m.RomSizeMbit);
    EXPECT_EQ(CartInfo.RamSizeKbit, m.RamSizeKbit);
    EXPECT_EQ(CartInfo.MakerId, m.MakerId);
    EXPECT_EQ(CartInfo.HeaderSize, m.HeaderSize);
    EXPECT_EQ(CartInfo.MakerName.str(), m.MakerName.str());
  }

  // A small headerless image holding the header fields under test.
  static mkimage::ImageRecipe Small() {
    mkimage::ImageRecipe s;
    s.Size = 32768;
    return s;
  }

  TempDir dir_;  // the working directory while the test runs
  CartInfoRecord CartInfo;
};

}  // namespace vornis::test
