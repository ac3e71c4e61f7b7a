// The one way a path from outside is opened: every link on the way judged, not only the last,
// and only a regular file opened for reading.

#include "common/path_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"

namespace vornis {
namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buf[64];
  for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()))) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  return text;
}

bool IsPathOnly(int fd) {
  return (::fcntl(fd, F_GETFL) & O_PATH) != 0;
}

// Links of the user's own lead where they say, through folders and at the end, relative ones
// from the folder that holds them and with ".." taken where the link led.
TEST(PathOpen, FollowsLinksOfTheUsersOwn) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddDir("REAL"));
  ASSERT_TRUE(dir.AddDir("REAL/SUB"));
  ASSERT_TRUE(dir.AddFile("REAL/A.SMC", "image"));
  ASSERT_EQ(::symlink("REAL/SUB", "TO_SUB"), 0);
  ASSERT_EQ(::symlink("../A.SMC", "REAL/SUB/UP"), 0);
  ASSERT_EQ(::symlink(dir.PathOf("REAL").c_str(), "ABSOLUTE"), 0);
  for (const char* path : {"REAL/A.SMC", "./REAL//A.SMC", "TO_SUB/UP", "TO_SUB/../A.SMC",
                           "ABSOLUTE/SUB/UP", "ABSOLUTE/A.SMC"}) {
    SCOPED_TRACE(path);
    const OpenedPath opened = OpenPath(path, OpenAs::Reading);
    ASSERT_TRUE(opened) << opened.Errno;
    EXPECT_TRUE(opened.IsRegular());
    EXPECT_EQ(ReadAll(opened.Fd.Get()), "image");
  }
  const OpenedPath absolute = OpenPath(dir.PathOf("TO_SUB/UP"), OpenAs::Reading);
  ASSERT_TRUE(absolute);
  EXPECT_EQ(ReadAll(absolute.Fd.Get()), "image");
  const OpenedPath folder = OpenPath("TO_SUB", OpenAs::Folder);
  ASSERT_TRUE(folder);
  EXPECT_TRUE(S_ISDIR(folder.Stat.st_mode));
  EXPECT_FALSE(IsPathOnly(folder.Fd.Get()));
}

TEST(PathOpen, ErrorsAreTheSystemsAndLoopsEnd) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddFile("F", "x"));
  ASSERT_EQ(::symlink("LOOP", "LOOP"), 0);
  ASSERT_EQ(::symlink("NOWHERE", "DANGLING"), 0);
  const struct {
    const char* Path;
    OpenAs As;
    int Errno;
  } cases[] = {
      {"MISSING", OpenAs::Reading, ENOENT},     {"F/X", OpenAs::Reading, ENOTDIR},
      {"F/", OpenAs::Reading, ENOTDIR},         {"F", OpenAs::Folder, ENOTDIR},
      {"LOOP", OpenAs::Reading, ELOOP},         {"LOOP/X", OpenAs::Looking, ELOOP},
      {"DANGLING", OpenAs::Looking, ENOENT},    {"", OpenAs::Looking, ENOENT},
      {"MISSING/F/G", OpenAs::Reading, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const OpenedPath opened = OpenPath(c.Path, c.As);
    EXPECT_EQ(opened.Errno, c.Errno);
    EXPECT_FALSE(opened.ForeignLink);
    EXPECT_FALSE(opened.Fd);
  }
}

// A FIFO is only looked at: opening and closing it would end the process writing into it.
TEST(PathOpen, WhatIsNoRegularFileIsOnlyLookedAt) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo("PIPE", 0644), 0);
  const OpenedPath pipe = OpenPath("PIPE", OpenAs::Reading);
  ASSERT_TRUE(pipe);
  EXPECT_FALSE(pipe.IsRegular());
  EXPECT_TRUE(S_ISFIFO(pipe.Stat.st_mode));
  EXPECT_TRUE(IsPathOnly(pipe.Fd.Get()));
  const OpenedPath folder = OpenPath(".", OpenAs::Reading);
  ASSERT_TRUE(folder);
  EXPECT_TRUE(S_ISDIR(folder.Stat.st_mode));
  EXPECT_TRUE(IsPathOnly(folder.Fd.Get()));
}

// The rule holds for every link on the way, not only the last: another user's link in that
// user's folder is refused wherever it stands, and a link of the user's own, or one in the
// user's own folder, is followed.
TEST(PathOpen, AnotherUsersLinkIsRefusedAnywhereOnTheWay) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's links needs root";
  test::TempDir dir;
  ASSERT_TRUE(dir.AddDir("PRIVATE"));
  ASSERT_TRUE(dir.AddFile("PRIVATE/P.SMC", "private"));
  ASSERT_TRUE(dir.AddDir("HOME"));
  ASSERT_EQ(::symlink("../PRIVATE", "HOME/GAMES"), 0);
  ASSERT_EQ(::symlink("../PRIVATE/P.SMC", "HOME/P.SMC"), 0);
  ASSERT_EQ(::lchown("HOME/GAMES", test::Nobody, test::Nobody), 0);
  ASSERT_EQ(::lchown("HOME/P.SMC", test::Nobody, test::Nobody), 0);
  ASSERT_EQ(::chown("HOME", test::Nobody, test::Nobody), 0);
  // One of root's links to the user's folder, in root's folder: the system's own.
  ASSERT_EQ(::symlink("HOME", "SYSTEM"), 0);
  for (const char* path : {"HOME/GAMES/P.SMC", "HOME/P.SMC", "SYSTEM/GAMES/P.SMC", "SYSTEM/P.SMC",
                           "HOME/GAMES", "HOME/GAMES/"}) {
    for (const OpenAs as : {OpenAs::Reading, OpenAs::Looking}) {
      SCOPED_TRACE(path);
      const OpenedPath opened = OpenPath(path, as);
      EXPECT_TRUE(opened.ForeignLink);
      EXPECT_EQ(opened.Errno, EACCES);
      EXPECT_FALSE(opened.Fd);
    }
  }
  EXPECT_TRUE(OpenPath("HOME/GAMES", OpenAs::Folder).ForeignLink);
  const OpenedPath absolute = OpenPath(dir.PathOf("SYSTEM/GAMES/P.SMC"), OpenAs::Reading);
  EXPECT_TRUE(absolute.ForeignLink);
  // The same links are followed once the user owns them or the folder they lie in.
  ASSERT_EQ(::lchown("HOME/GAMES", 0, 0), 0);
  EXPECT_TRUE(OpenPath("HOME/GAMES/P.SMC", OpenAs::Reading).IsRegular());
  ASSERT_EQ(::chown("HOME", 0, 0), 0);
  EXPECT_TRUE(OpenPath("HOME/P.SMC", OpenAs::Reading).IsRegular());
}

TEST(PathOpen, TheRuleForOneLink) {
  const uid_t me = ::geteuid();
  const uid_t other = me == 4242 ? 4243 : 4242;
  struct stat link {
  }, folder{};
  const struct {
    uid_t Link, Folder;
    bool Foreign;
  } cases[] = {
      {me, other, false}, {other, me, false},  {other, other, true},
      {0, 0, false},      {0, other, me != 0}, {other, 0, me != 0},
  };
  for (const auto& c : cases) {
    link.st_uid = c.Link;
    folder.st_uid = c.Folder;
    EXPECT_EQ(LinkIsForeign(link, folder), c.Foreign) << c.Link << " in " << c.Folder;
  }
}

}  // namespace
}  // namespace vornis
