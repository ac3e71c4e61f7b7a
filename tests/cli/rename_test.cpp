// Renaming where what decides the outcome cannot be timed by a test: a file system that cannot
// refuse to replace a file, a file that takes the new name meanwhile, the file that was read
// swapped for another before its rename. The program runs with a shim that stages each, and
// whatever happens no file is lost or overwritten and only the file that matched is renamed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "cli/matched_name.h"
#include "db/image_hashes.h"
#include "tests/cli/program_output.h"
#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// The program run with the shim loaded and the environment given; what the shim staged is
// told by the files it leaves (dir/shim.WHAT).
test::ProgramOutput RunStaged(const std::vector<std::string>& args, const test::TempDir& dir,
                              Env env) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back({"LD_PRELOAD", VORNIS_RENAME_SHIM});
  // The sanitized program wants its runtime first among the libraries; the shim is no trouble.
  env.push_back({"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"});
  env.push_back({"VORNIS_SHIM_DONE", dir / "shim"});
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const auto& [name, value] : env) {
    const char* was = std::getenv(name.c_str());
    saved.push_back({name, was ? std::optional<std::string>(was) : std::nullopt});
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  test::ProgramOutput out = test::RunVornis(args, dir.Path());
  for (const auto& [name, was] : saved) {
    if (was)
      ::setenv(name.c_str(), was->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  return out;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

class RenameStaged : public ::testing::Test {
 protected:
  void SetUp() override {
    image = mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 4, false));
    other = mkimage::ImageBytes(mkimage::RealImage(CartMapping::HiROM, 4, false));
    ASSERT_TRUE(mkimage::WriteFile(dir / "a.sfc", image));
    ASSERT_TRUE(mkimage::WriteFile(dir / "other.sfc", other));
    ImageHasher hasher;
    hasher.Feed(image);
    const Hashes h = hasher.Finish().Image;
    ASSERT_TRUE(dir.AddFile(
        "games.dat",
        test::LogiqxDat(
            {{"Alpha", {test::DatRomText{h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1)}}}})));
  }
  bool Staged(const std::string& what) const { return dir.Exists("shim." + what); }

  test::TempDir dir;
  std::vector<std::uint8_t> image, other;
  const std::vector<std::string> rename{"rename", "--dat", "games.dat", "a.sfc"};
};

TEST_F(RenameStaged, WhereTheFileSystemCannotRefuseALinkDoesAndTheOldNameGoes) {
  const test::ProgramOutput run = RunStaged(rename, dir, {{"VORNIS_SHIM_NO_NOREPLACE", "1"}});
  ASSERT_TRUE(Staged("einval"));
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "a.sfc -> Alpha.sfc\n");
  EXPECT_FALSE(dir.Exists("a.sfc"));
  EXPECT_EQ(dir.Read("Alpha.sfc"), image);
}

TEST_F(RenameStaged, AFileThatTakesTheNameMeanwhileIsKept) {
  for (const bool noReplace : {false, true}) {
    SCOPED_TRACE(noReplace ? "the link" : "the rename that refuses");
    ASSERT_TRUE(mkimage::WriteFile(dir / "a.sfc", image));
    ::unlink((dir / "Alpha.sfc").c_str());
    ::unlink((dir / "shim.race").c_str());
    Env env{{"VORNIS_SHIM_RACE", "1"}};
    if (noReplace) env.push_back({"VORNIS_SHIM_NO_NOREPLACE", "1"});
    const test::ProgramOutput run = RunStaged(rename, dir, env);
    ASSERT_TRUE(Staged("race"));
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Err.find("a.sfc"), std::string::npos) << run.Err;
    EXPECT_EQ(dir.Read("Alpha.sfc"), Bytes("raced"));
    EXPECT_EQ(dir.Read("a.sfc"), image);
  }
}

TEST_F(RenameStaged, AFileSwappedAfterItWasReadIsNotRenamed) {
  const test::ProgramOutput run =
      RunStaged(rename, dir,
                {{"VORNIS_SHIM_LOOK", "Alpha.sfc"},
                 {"VORNIS_SHIM_SWAP", dir / "other.sfc:" + (dir / "a.sfc")}});
  if (!Staged("swap"))
    GTEST_SKIP() << "the program no longer looks at the new name before it renames";
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Err.find("a.sfc"), std::string::npos) << run.Err;
  EXPECT_FALSE(dir.Exists("Alpha.sfc"));
  EXPECT_EQ(dir.Read("a.sfc"), other);
}

TEST(Rename, ANamedFileThatIsNoImageIsAnError) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddFile("notes.txt", "not an image\n"));
  ASSERT_TRUE(dir.AddFile("games.dat", test::LogiqxDat({})));
  const test::ProgramOutput run =
      test::RunVornis({"rename", "--dat", "games.dat", "notes.txt"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("notes.txt"), std::string::npos) << run.Err;
  EXPECT_TRUE(dir.Exists("notes.txt"));
}

TEST(Rename, TheNewNameIsTheDatabasesWithTheFilesOwnExtension) {
  const struct {
    const char* path;
    const char* extension;
  } extensions[] = {{"a.sfc", ".sfc"},   {"dir/GAME.SMC", ".SMC"}, {".sfc", ""}, {"dir/.sfc", ""},
                    {"a.b.fig", ".fig"}, {"dir.x/GAME", ""},       {"GAME", ""}};
  for (const auto& e : extensions) EXPECT_EQ(ExtensionOf(e.path), e.extension) << e.path;

  const struct {
    std::string name;
    bool refused;
  } names[] = {
      {std::string(NAME_MAX, 'a'), false},
      {std::string(NAME_MAX + 1, 'a'), true},
      {"", true},
      {"..", true},
      {"a/b", true},
      {std::string("a\0b", 3), true},
      {"a\x1b[2Jb", true},
      {"Game (USA)", false},
  };
  for (const auto& n : names)
    EXPECT_EQ(!RefusedNameReason(n.name).empty(), n.refused) << n.name.size();
}

}  // namespace
}  // namespace vornis
