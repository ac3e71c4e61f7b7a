#include "convert/convert_image.h"

#include <sys/stat.h>

#include "tests/convert/convert_fixture.h"

namespace vornis::convert_test {
namespace {

TEST_F(ConvertTest, WritesEachLayoutByteForByte) {
  struct Case {
    const char* label;
    std::int64_t size;  // copier header included
    bool headered;
    int mbit;
    ImageFormat from, to;
    int header0, header1;  // the copier header's size bytes expected in front, or -1 for none
  };
  const Case cases[] = {
      {"strip to MGD", 8 * Mbit + 512, true, 8, FormatSuperMagicom, FormatMultiGameDoctor, -1, -1},
      {"strip to ROM", 8 * Mbit + 512, true, 8, FormatSuperMagicom, FormatBinaryImage, -1, -1},
      {"strip, last block short", Mbit + 512 + 1000, true, 1, FormatSuperMagicom, FormatBinaryImage,
       -1, -1},
      {"header for 1 Mbit", Mbit, false, 1, FormatMultiGameDoctor, FormatSuperMagicom, 0x10, 0},
      {"header for 4 Mbit", 4 * Mbit, false, 4, FormatMultiGameDoctor, FormatSuperMagicom, 0x40, 0},
      {"header for 8 Mbit", 8 * Mbit, false, 8, FormatMultiGameDoctor, FormatSuperMagicom, 0x80, 0},
      {"header for 16 Mbit", 16 * Mbit, false, 16, FormatMultiGameDoctor, FormatSuperMagicom, 0x00,
       0x01},
      {"header for 24 Mbit", 24 * Mbit, false, 24, FormatMultiGameDoctor, FormatSuperMagicom, 0x80,
       0x01},
      // The count is of blocks begun: 16 whole ones and a short one.
      {"header, last block short", Mbit + 3000, false, 1, FormatMultiGameDoctor, FormatSuperMagicom,
       0x11, 0},
      {"plain copy", 4 * Mbit, false, 4, FormatMultiGameDoctor, FormatBinaryImage, -1, -1},
      {"plain copy, last block short", 4 * Mbit + 100, false, 4, FormatMultiGameDoctor,
       FormatBinaryImage, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string source = c.headered ? "GAME.SMC" : "GAME.MGD";
    mkimage::ImageRecipe recipe = mkimage::ImageOfMbit(c.mbit, c.headered);
    recipe.Size = c.size;
    const Bytes original = Image(source, recipe);

    const ConvertResult r = Convert(Request(source, c.from, c.to));

    const std::string target = std::string("GAME.") + FormatExtension(c.to);
    EXPECT_EQ(r.Outcome, ConvertOutcome::Written);
    EXPECT_EQ(r.TargetName, target);
    Bytes expected;
    if (c.header0 >= 0) {
      expected.assign(512, 0);
      expected[0] = static_cast<std::uint8_t>(c.header0);
      expected[1] = static_cast<std::uint8_t>(c.header1);
    }
    expected.insert(expected.end(), original.begin() + (c.headered ? 512 : 0), original.end());
    EXPECT_EQ(ReadBytes(target), expected);
    EXPECT_EQ(ReadBytes(source), original);
    std::vector<std::string> names{source, target};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Entries(), names) << "no temporary file left";
    std::filesystem::remove(source);
    std::filesystem::remove(target);
  }
}

// The copy is never readable by more users than the source: it takes the source's permission
// bits under the umask, as cp does, and never a set-user-ID bit.
TEST_F(ConvertTest, TheCopyTakesTheSourcesPermissions) {
  const mode_t mask = ::umask(022);
  struct Case {
    mode_t source, copy;
  };
  const Case cases[] = {{0600, 0600}, {0640, 0640}, {0666, 0644}, {0444, 0444}, {04755, 0755}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.source);
    Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
    ASSERT_TRUE(mkimage::WriteFile("GAME.MGD", Bytes(70000, 0xEE)));
    ASSERT_EQ(::chmod("GAME.SMC", c.source), 0);

    EXPECT_EQ(Convert(Request("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor)).Outcome,
              ConvertOutcome::Written);

    struct stat st {};
    ASSERT_EQ(::stat("GAME.MGD", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.copy);
    EXPECT_EQ(ReadBytes("GAME.MGD").size(), std::size_t{Mbit});
    for (const auto& name : Entries()) std::filesystem::remove(name);
  }
  ::umask(mask);
}

// A link at the target's name is replaced by the new file; what it led to is left alone,
// even when that is the source being read.
TEST_F(ConvertTest, ReplacesASymbolicLinkAtTheTargetWithoutFollowingIt) {
  for (const char* linkTo : {"ELSEWHERE", "GAME.SMC"}) {
    SCOPED_TRACE(linkTo);
    const Bytes original = Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
    ASSERT_TRUE(mkimage::WriteFile("ELSEWHERE", Bytes(100, 0x55)));
    std::filesystem::create_symlink(linkTo, "GAME.MGD");

    Convert(Request("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor));

    EXPECT_FALSE(std::filesystem::is_symlink("GAME.MGD"));
    EXPECT_EQ(ReadBytes("GAME.MGD"), Bytes(original.begin() + 512, original.end()));
    EXPECT_EQ(ReadBytes("GAME.SMC"), original);
    EXPECT_EQ(ReadBytes("ELSEWHERE"), Bytes(100, 0x55));
    for (const char* name : {"GAME.SMC", "GAME.MGD", "ELSEWHERE"}) std::filesystem::remove(name);
  }
}

}  // namespace
}  // namespace vornis::convert_test
