// The rule on another user's links holds for every part of a path, not only its last, and for
// every command that reads: a user makes her folder (or a name in it) a link to root's private
// folder or image, and root runs a command on her names. Before, only the last part was
// judged: root's image was copied into her folder, hashed by info and named by rename.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/image_hashes.h"
#include "tests/cli/program_output.h"
#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

constexpr const char* Refused =
    ": a symbolic link of another user's in another user's folder; not followed\n";

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class LinkRule : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's links and folders need root";
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir("PRIVATE", 0700), 0);
    const mkimage::ImageRecipe recipe =
        mkimage::WithTrueChecksum(mkimage::RealImage(CartMapping::LoROM, 4, true));
    ASSERT_TRUE(mkimage::WriteImage("PRIVATE/P.SMC", recipe));
    ASSERT_EQ(::chmod("PRIVATE/P.SMC", 0600), 0);
    const std::vector<std::uint8_t> bytes = mkimage::ImageBytes(recipe);
    ImageHasher hasher;
    hasher.Feed(std::span(bytes).subspan(512));
    const Hashes h = hasher.Finish().Image;
    ASSERT_TRUE(dir.AddFile("games.dat",
                            test::LogiqxDat({{"Secret Game (USA)",
                                              {{h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1)}}}})));
    // Her folder: a link to root's folder and a link to root's image, both hers.
    ASSERT_EQ(::mkdir("HOME", 0755), 0);
    ASSERT_EQ(::symlink("../PRIVATE", "HOME/GAMES"), 0);
    ASSERT_EQ(::symlink("../PRIVATE/P.SMC", "HOME/P.SMC"), 0);
    ASSERT_EQ(::lchown("HOME/GAMES", test::Nobody, test::Nobody), 0);
    ASSERT_EQ(::lchown("HOME/P.SMC", test::Nobody, test::Nobody), 0);
    ASSERT_EQ(::chown("HOME", test::Nobody, test::Nobody), 0);
    ASSERT_EQ(::mkdir("OUT", 0755), 0);
    ASSERT_EQ(::chown("OUT", test::Nobody, test::Nobody), 0);
    // One record that writes one byte at 0.
    ASSERT_TRUE(dir.AddFile("x.ips", std::string("PATCH\0\0\0\0\1A", 11) + "EOF"));
  }
  test::TempDir dir;
};

TEST_F(LinkRule, AFolderLinkOfAnotherUsersIsRefusedByEveryCommand) {
  const struct {
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {{"convert", "--to", "mgd", "--output-dir", "OUT", "HOME/GAMES/P.SMC"},
       std::string("vornis: HOME/GAMES/P.SMC") + Refused},
      {{"convert", "--to", "mgd", "HOME/GAMES/P.SMC"},
       std::string("vornis: HOME/GAMES/P.SMC") + Refused},
      {{"convert", "--to", "mgd", "-r", "--output-dir", "OUT", "HOME/GAMES"},
       std::string("vornis: HOME/GAMES") + Refused},
      {{"convert", "--to", "mgd", "-r", "--output-dir", "OUT", "HOME"},
       std::string("vornis: HOME/P.SMC") + Refused},
      {{"convert", "--to", "mgd", "--output-dir", "HOME/GAMES", "HOME/../PRIVATE/P.SMC"},
       std::string("vornis: HOME/GAMES") + Refused},
      {{"info", "--dat", "games.dat", "HOME/GAMES/P.SMC"},
       std::string("vornis: HOME/GAMES/P.SMC") + Refused},
      {{"info", "--dat", "games.dat", "-r", "HOME"}, std::string("vornis: HOME/P.SMC") + Refused},
      {{"info", "--json", "--dat", "games.dat", "HOME/GAMES/P.SMC"},
       std::string("vornis: HOME/GAMES/P.SMC") + Refused},
      {{"rename", "--dat", "games.dat", "HOME/GAMES/P.SMC"},
       std::string("vornis: HOME/GAMES/P.SMC") + Refused},
      {{"rename", "--dat", "games.dat", "-r", "HOME"}, std::string("vornis: HOME/P.SMC") + Refused},
      {{"patch", "--no-dat", "-o", "OUT/P.SMC", "HOME/GAMES/P.SMC", "x.ips"},
       std::string("vornis: HOME/GAMES/P.SMC") + Refused},
      {{"zip", "--output-dir", "OUT", "HOME/GAMES/P.SMC"},
       std::string("vornis: HOME/GAMES/P.SMC") + Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args.back());
    const test::ProgramOutput r = test::RunVornis(c.Args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, c.Err);
    // Nothing of root's image: no name, no hash, no copy.
    EXPECT_EQ(r.Out.find("Secret"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("CRC"), std::string::npos) << r.Out;
    EXPECT_EQ(Names("OUT"), std::vector<std::string>{});
    EXPECT_EQ(Names("HOME"), (std::vector<std::string>{"GAMES", "P.SMC"}));
    EXPECT_EQ(Names("PRIVATE"), std::vector<std::string>{"P.SMC"});
  }
}

// audit reads through the same opener: the refused link is named and counts nothing.
TEST_F(LinkRule, AuditNamesTheLinkAndCountsNothingOfIt) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"audit", "--dat", "games.dat", "HOME/GAMES/P.SMC"},
        std::vector<std::string>{"audit", "--dat", "games.dat", "-r", "HOME"}}) {
    SCOPED_TRACE(args.back());
    const test::ProgramOutput r = test::RunVornis(args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out.find("1 of 1"), std::string::npos) << r.Out;
    EXPECT_NE(r.Err.find(Refused), std::string::npos) << r.Err;
  }
}

// The same names are followed once the links are root's own, or lie in root's folder.
TEST_F(LinkRule, LinksOfTheUsersOwnAreFollowed) {
  ASSERT_EQ(::lchown("HOME/GAMES", 0, 0), 0);
  ASSERT_EQ(::chown("OUT", 0, 0), 0);
  const test::ProgramOutput convert =
      test::RunVornis({"convert", "--to", "mgd", "--output-dir", "OUT", "HOME/GAMES/P.SMC"});
  EXPECT_EQ(convert.ExitCode, 0) << convert.Err;
  EXPECT_EQ(convert.Out, "HOME/GAMES/P.SMC -> OUT/P.MGD\n");
  ASSERT_EQ(::chown("HOME", 0, 0), 0);
  const test::ProgramOutput info = test::RunVornis({"info", "--dat", "games.dat", "HOME/P.SMC"});
  EXPECT_EQ(info.ExitCode, 0) << info.Err;
  EXPECT_NE(info.Out.find("Database: Secret Game (USA)"), std::string::npos) << info.Out;
}

}  // namespace
}  // namespace vornis
