/*
 * Checks that a view and its optional sort order survive the trip to text and back, then that they
 * survive the trip through a file. Text that does not parse yields no state, while a file that
 * cannot be used yields the default state and a warning, so a reader has a state to go on with
 * either way. The file cases work on real entries in a temporary folder, and the last test changes
 * the process environment to steer the path.
 */
#include "shell/view_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

namespace fs = std::filesystem;

TEST(ViewState, TheTextHoldsTheViewAndAChosenOrderAndReadsBack) {
  const struct {
    ViewState state;
    std::string text;
  } cases[] = {
      {{false, std::nullopt}, "view=columns\n"},
      {{true, std::nullopt}, "view=long\n"},
      {{true, SortOrder{SortKey::Size, true}}, "view=long\nsort=size descending\n"},
      {{false, SortOrder{SortKey::Ext, false}}, "view=columns\nsort=extension ascending\n"},
      {{false, SortOrder{SortKey::Natural, false}}, "view=columns\nsort=natural ascending\n"},
      {{false, SortOrder{SortKey::Time, true}}, "view=columns\nsort=time descending\n"},
  };
  // Both directions are compared with the literal text, so a matching mistake in writer and parser
  // cannot cancel out.
  for (const auto& c : cases) {
    EXPECT_EQ(ViewStateText(c.state), c.text);
    EXPECT_EQ(ParseViewState(c.text), c.state) << c.text;
  }
  // Comments and blank lines are passed over; a last line may lack its end.
  EXPECT_EQ(ParseViewState("# kept by vornis\n\nview=long"), (ViewState{true, std::nullopt}));
}

// The match is strict: a repeated view line, a sort without a view, a sort without a direction, a
// leading space and a carriage return each void the whole text instead of being skipped.
TEST(ViewState, AnythingElseIsNotAState) {
  for (const char* text : {"", "view=wide\n", "view=long\nview=long\n", "sort=size ascending\n",
                           "view=long\nsort=size\n", "view=long\nsort=size sideways\n",
                           "view=long\nsort=colour ascending\n", "view=long\ncolour=blue\n",
                           " view=long\n", "view=long\r\n", "\x01\x02\xff"}) {
    EXPECT_FALSE(ParseViewState(text)) << text;
  }
}

TEST(ViewState, AMissingFileIsTheDefaultWithoutAWord) {
  test::TempDir dir;
  // The folder is absent as well as the file, and that too counts as nothing saved yet.
  const StateRead read = ReadViewState(dir / "none/state");
  EXPECT_EQ(read.State, ViewState{});
  EXPECT_EQ(read.Warning, "");
}

// A file that is there and cannot be taken is told in one line and otherwise ignored; a FIFO
// of that name is never waited on.
TEST(ViewState, WhatCannotBeTakenIsToldInOneLineAndIgnored) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddFile("garbage", "view=sideways\n"));
  // The content would parse, being a view line and then a comment; its 10 + 8192 = 8202 bytes are
  // what gets it refused.
  ASSERT_TRUE(dir.AddFile("large", "view=long\n" + std::string(8192, '#')));
  ASSERT_TRUE(dir.AddDir("folder"));
  // Nothing opens the other end, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    const char* why;
  } cases[] = {{"garbage", "not understood"},
               {"large", "too large"},
               {"folder", "not a regular file"},
               {"fifo", "not a regular file"}};
  for (const auto& c : cases) {
    const StateRead read = ReadViewState(dir / c.name);
    EXPECT_EQ(read.State, ViewState{}) << c.name;
    EXPECT_EQ(read.Warning,
              "vornis: " + (dir / c.name) + ": " + c.why + "; the view kept there is not used");
    EXPECT_EQ(read.Warning.find('\n'), std::string::npos);
  }
}

TEST(ViewState, WritingMakesItsFoldersAndReplacesTheFileWhole) {
  test::TempDir dir;
  const std::string path = dir / "state/vornis/state";
  const ViewState first{true, SortOrder{SortKey::Size, true}};
  ASSERT_EQ(WriteViewState(path, first).Error, "");
  EXPECT_EQ(ReadViewState(path).State, first);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "state/vornis").c_str(), &st), 0);
  // The new folder must be exactly owner-only; for the file below, just the group and other bits
  // have to be clear.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
  // This text is shorter than the first, 13 bytes against 31, so writing over the old file without
  // truncating it would leave a tail that spoils the parse.
  const ViewState second{false, std::nullopt};
  ASSERT_EQ(WriteViewState(path, second).Error, "");
  EXPECT_EQ(ReadViewState(path).State, second);
  // Nothing beside it: the temporary file is gone.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "state/vornis")) ++entries;
  EXPECT_EQ(entries, 1u);
  // A place that cannot be made says why.
  ASSERT_TRUE(dir.AddFile("blocked", "a file, not a folder\n"));
  // A regular file stands where a parent folder is needed, so the folders cannot be created and
  // the result tests false.
  EXPECT_FALSE(WriteViewState(dir / "blocked/vornis/state", first));
}

TEST(ViewState, ThePathComesFromXdgStateHomeElseHome) {
  const char* saved = std::getenv("XDG_STATE_HOME");
  // Copied at once, because the setenv calls below may invalidate the pointer getenv returned.
  const std::string keep = saved ? saved : "";
  const char* savedHome = std::getenv("HOME");
  const std::string keepHome = savedHome ? savedHome : "";
  ::setenv("XDG_STATE_HOME", "/st", 1);
  EXPECT_EQ(StateFilePath(), "/st/vornis/state");
  // A relative value is no place, by the base directory rules: HOME's default is used.
  ::setenv("XDG_STATE_HOME", "st", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(StateFilePath(), "/home/u/.local/state/vornis/state");
  if (saved) ::setenv("XDG_STATE_HOME", keep.c_str(), 1);
  if (savedHome) ::setenv("HOME", keepHome.c_str(), 1);
}

}  // namespace
}  // namespace vornis
