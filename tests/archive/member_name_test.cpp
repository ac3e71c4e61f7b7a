// How a member is named outside its archive: the base name a copy takes, and a name the user
// gives read as ARCHIVE#MEMBER only where no file has that name.
#include "archive/member_name.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace vornis {
namespace {

TEST(MemberName, TheBaseNameIsTheLastPartWhateverTheSeparator) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"GAME.SMC", "GAME.SMC"},
      {"set/GAME.SMC", "GAME.SMC"},
      {"set\\GAME.SMC", "GAME.SMC"},
      {"a\\..\\x.sfc", "x.sfc"},
      {"../../x.sfc", "x.sfc"},
      {"/x.sfc", "x.sfc"},
      {"dir/", ""},
      {"..", ""},
      {"set/..", ""},
      {"set\\.", ""},
      {"#1 Hits.smc", "#1 Hits.smc"},
      {"..x.sfc", "..x.sfc"},
  };
  for (const auto& c : cases) EXPECT_EQ(MemberBaseName(c.path), c.base) << c.path;
}

TEST(MemberName, AGivenNameIsSplitAtTheFirstMarkThatLeavesAFile) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddFile("games.zip", "PK"));
  ASSERT_TRUE(dir.AddFile("Hits #1.smc", "an image whose name holds the mark"));
  ASSERT_TRUE(dir.AddFile("games.zip#readme.txt", "a file beside the archive"));
  ASSERT_TRUE(dir.AddDir("folder#x"));
  const std::string zip = dir / "games.zip";
  const struct {
    std::string given;
    std::optional<std::string> member;  // none: not a member's name
  } cases[] = {
      {zip + "#GAME.SMC", "GAME.SMC"},
      {zip + "#set/a#b.smc", "set/a#b.smc"},  // the member's own path may hold the mark
      {dir / "Hits #1.smc", std::nullopt},    // a file of that name is that file
      {zip + "#readme.txt", std::nullopt},    // even where the archive is there too
      {dir / "missing.zip#GAME.SMC", std::nullopt},
      {dir / "folder#x", std::nullopt},
      {dir / "folder#x/GAME.SMC", std::nullopt},  // the left part is a folder, not an archive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const std::optional<MemberRef> ref = SplitMemberName(c.given);
    ASSERT_EQ(ref.has_value(), c.member.has_value());
    if (!ref) continue;
    EXPECT_EQ(ref->Archive, zip);
    EXPECT_EQ(ref->Member, *c.member);
  }
}

}  // namespace
}  // namespace vornis
