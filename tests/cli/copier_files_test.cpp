// One image in every copier's file, through the real program: each named by its layout, each
// hashed as the plain image (header removed, interleave undone) and matched to the same
// database entry, in a folder and in an archive.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "db/image_hashes.h"
#include "tests/cli/program_output.h"
#include "tests/support/archive_maker.h"
#include "tests/support/dat_writer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/copier_files.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using mkimage::Copier;
using mkimage::CopierRecipe;

// Builds one plain image, hashes it with ImageHasher, and expects the program's JSON for each
// wrapped copy to carry those same hashes. The first test puts the plain file and five copier
// files in one run, once for LoROM and once for HiROM, and matches them to a single DAT entry. The
// second takes a Game Doctor file inside a zip through info and then through convert. The DAT has
// to be written after the hashing, since its entry is made from the hashes.
TEST(CliCopierFiles, EveryLayoutHashesAsThePlainImageAndMatches) {
  for (const CartMapping mapping : {CartMapping::LoROM, CartMapping::HiROM}) {
    SCOPED_TRACE(CartMappingName(mapping));
    test::TempDir dir;
    mkimage::ImageRecipe r = mkimage::RealImage(mapping, 8, false);
    r.Name = "COPIER TEST";
    // The name lies in the bytes the checksum covers, so the checksum is set after it;
    // checksum_valid is expected to be true for every record below.
    const std::vector<std::uint8_t> plain = mkimage::ImageBytes(mkimage::WithTrueChecksum(r));
    ImageHasher hasher;
    hasher.Feed(plain);
    const Hashes h = hasher.Finish().Image;
    ASSERT_TRUE(dir.AddFile("games.dat",
                            test::LogiqxDat({{"Copier Test (World)",
                                              {{h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1)}}}})));
    const bool hi = mapping == CartMapping::HiROM;
    const struct {
      const char* file;
      Copier kind;
      const char* layout;
      const char* format;
    } files[] = {
        {"GAME.SMC", Copier::SuperMagicom, "smc", "Super Magicom"},
        {"GAME.SWC", Copier::SuperWildCard, "swc", "Super Wild Card"},
        {"GAME.FIG", Copier::ProFighter, "fig", "Pro Fighter"},
        {"GAME.GD3", Copier::GameDoctor, "gd3", "Game Doctor SF3"},
        {"GAME.UFO", Copier::SuperUfo, "ufo", "Super UFO"},
    };
    // The plain file goes first and the copies follow in table order, so record 0 is GAME.SFC and
    // record i belongs to files[i - 1]. Adding a row means changing the expected count below.
    std::vector<std::string> args{"info", "--json", "--dat", "games.dat", "GAME.SFC"};
    ASSERT_TRUE(mkimage::WriteFile((dir.Path() / "GAME.SFC").string(), plain));
    for (const auto& f : files) {
      ASSERT_TRUE(
          mkimage::WriteFile((dir.Path() / f.file).string(),
                             mkimage::CopierFileOf(plain, CopierRecipe{f.kind, hi, 0, false})));
      args.push_back(f.file);
    }
    const test::ProgramOutput run = test::RunVornis(args, dir.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const nlohmann::json records = nlohmann::json::parse(run.Out);
    // One plain file and five copies make six. This has to stop the test on a mismatch, because
    // the loop indexes files by record number.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0]["layout"], "headerless");
    for (std::size_t i = 0; i < records.size(); ++i) {
      const nlohmann::json& rec = records[i];
      SCOPED_TRACE(rec["file"].get<std::string>());
      if (i > 0) {
        EXPECT_EQ(rec["layout"], files[i - 1].layout);
        EXPECT_EQ(rec["format"], files[i - 1].format);
        // Only these two layouts reorder the data, and only for HiROM: a GAME.GD3 of the LoROM
        // round must say false, the same file of the HiROM round true.
        const bool interleaves =
            files[i - 1].kind == Copier::GameDoctor || files[i - 1].kind == Copier::SuperUfo;
        EXPECT_EQ(rec["interleaved"], hi && interleaves);
      }
      EXPECT_EQ(rec["mapping"], CartMappingName(mapping));
      EXPECT_EQ(rec["rom_name"], "COPIER TEST");
      EXPECT_EQ(rec["crc32"], Crc32Text(h.Crc32));
      EXPECT_EQ(rec["sha1"], Sha1Text(h.Sha1));
      EXPECT_EQ(rec["checksum_valid"], true);
      EXPECT_EQ(rec["match"]["name"], "Copier Test (World)");
    }
  }
}

// The same from inside a zip, as a collection keeps them.
TEST(CliCopierFiles, AnInterleavedMemberOfAnArchiveMatchesToo) {
  test::TempDir dir;
  mkimage::ImageRecipe r = mkimage::RealImage(CartMapping::HiROM, 8, false);
  const std::vector<std::uint8_t> plain = mkimage::ImageBytes(r);
  ImageHasher hasher;
  hasher.Feed(plain);
  const Hashes h = hasher.Finish().Image;
  // HiROM is chosen because a LoROM image would be stored in plain order and leave the interleave
  // untested.
  const std::vector<std::uint8_t> file =
      mkimage::CopierFileOf(plain, CopierRecipe{Copier::GameDoctor, true, 0, false});
  ASSERT_TRUE(test::MakeArchive((dir.Path() / "game.zip").string(), test::ArchiveKind::Zip,
                                {{"GAME.GD3", test::Bytes(file.begin(), file.end())}}));
  const test::ProgramOutput run =
      test::RunVornis({"info", "--json", "--no-dat", "game.zip"}, dir.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const nlohmann::json records = nlohmann::json::parse(run.Out);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["layout"], "gd3");
  EXPECT_EQ(records[0]["interleaved"], true);
  // The hash is of the plain image, so it can agree only if the member was put back in order
  // before hashing.
  EXPECT_EQ(records[0]["crc32"], Crc32Text(h.Crc32));
  EXPECT_EQ(records[0]["sha1"], Sha1Text(h.Sha1));
  // Converted from the archive, the interleave undone on the member's stream.
  const test::ProgramOutput copy =
      test::RunVornis({"convert", "--to", "sfc", "game.zip"}, dir.Path());
  ASSERT_EQ(copy.ExitCode, 0) << copy.Err;
  // The copy is named after the member GAME.GD3, not after game.zip, and lands in the folder the
  // program ran in, as no --output-dir is given.
  EXPECT_TRUE(test::ReadBytes(dir.Path() / "GAME.SFC") == plain);
}

}  // namespace
}  // namespace vornis
