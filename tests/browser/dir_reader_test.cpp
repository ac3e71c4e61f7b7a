#include "browser/dir_reader.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/browser/browser_fixture.h"

namespace vornis::browser_test {
namespace {

class DirReader : public TempDirTest {};

// The names in the order the file system gives them, "." and ".." left out.
std::vector<std::string> RawOrder() {
  std::vector<std::string> out;
  DIR* d = opendir(".");
  while (const dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") out.push_back(n);
  }
  closedir(d);
  return out;
}

// Every entry of a listing, each looked at.
std::vector<FileEntry> All(DirListing& l) {
  std::vector<FileEntry> out;
  for (std::size_t i = 0; i < l.Entries.Size(); ++i) out.push_back(l.Entries.Entry(i));
  return out;
}

std::vector<FileEntry> Read(std::string_view mask, int attrMask) {
  DirListing l = ReadDirectory(mask, attrMask);
  return All(l);
}

std::uint32_t Packed(int y, int mo, int d, int h, int mi, int s) {
  return (static_cast<std::uint32_t>(y - 1980) << 25) | (static_cast<std::uint32_t>(mo) << 21) |
         (static_cast<std::uint32_t>(d) << 16) | (static_cast<std::uint32_t>(h) << 11) |
         (static_cast<std::uint32_t>(mi) << 5) | static_cast<std::uint32_t>(s / 2);
}

std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
  tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s, tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST_F(DirReader, ParentThenSubdirectoriesThenFilesEachInReadingOrder) {
  for (const char* f : {"z.smc", "m.rom", "a.mgd", "k"}) MakeFile(f);
  for (const char* d : {"dir2", "dir1", "dir3"}) MakeDir(d);
  std::vector<std::string> want = {".."};
  std::vector<std::string> files;
  for (const std::string& n : RawOrder()) {
    struct stat st {};
    ASSERT_EQ(stat(n.c_str(), &st), 0);
    (S_ISDIR(st.st_mode) ? want : files).push_back(n);
  }
  want.insert(want.end(), files.begin(), files.end());

  DirListing l = ReadDirectory("*.*", AttrAll);
  EXPECT_EQ(l.Error, 0);
  std::vector<std::string> got;
  const std::vector<FileEntry> entries = All(l);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    got.push_back(entries[i].Name);
    EXPECT_EQ(entries[i].Seq, static_cast<int>(i) + 1);
  }
  EXPECT_EQ(got, want);
}

TEST_F(DirReader, AttributesSizeAndTime) {
  MakeFile("GAME.SMC", 4096 + 512);
  SetMtime("GAME.SMC", Local(1994, 6, 15, 13, 45, 31));
  MakeFile(".hidden", 3);
  MakeDir("sub");
  MakeDir(".git");
  ASSERT_EQ(mkfifo("pipe", 0644), 0);  // listed without ever being opened, so no hang
  ASSERT_EQ(symlink("nowhere", "dangling"), 0);
  ASSERT_EQ(symlink("GAME.SMC", "link.smc"), 0);
  ASSERT_EQ(symlink("sub", "linkdir"), 0);
  struct Want {
    std::uint8_t attr;
    std::int64_t size;
  };
  const std::map<std::string, Want> want = {
      {"..", {AttrDirectory, 0}},
      {"GAME.SMC", {AttrArchive, 4608}},
      {".hidden", {AttrArchive | AttrHidden, 3}},
      {"sub", {AttrDirectory, 0}},
      {".git", {AttrDirectory | AttrHidden, 0}},
      {"pipe", {AttrSystem, 0}},
      {"dangling", {AttrSystem, 0}},
      {"link.smc", {AttrArchive, 4608}},
      {"linkdir", {AttrDirectory, 0}},
  };
  const std::vector<FileEntry> entries = Read("*.*", AttrAll);
  ASSERT_EQ(entries.size(), want.size());
  for (const FileEntry& e : entries) {
    SCOPED_TRACE(e.Name);
    ASSERT_TRUE(want.count(e.Name));
    EXPECT_EQ(e.Attr, want.at(e.Name).attr);
    EXPECT_EQ(e.Size, want.at(e.Name).size);
    if (e.Name == "GAME.SMC") {
      EXPECT_EQ(e.Time, Packed(1994, 6, 15, 13, 45, 30));
    }
  }
}

TEST_F(DirReader, ReadOnlyIsWhatTheUserCannotWrite) {
  // Root may write anything, so the check runs as an ordinary user.
  MakeFile("ro.smc");
  MakeFile("rw.smc");
  MakeDir("rodir");
  ASSERT_EQ(chmod("ro.smc", 0444), 0);
  ASSERT_EQ(chmod("rw.smc", 0666), 0);
  ASSERT_EQ(chmod("rodir", 0555), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  EXPECT_TRUE(AsOrdinaryUser([] {
    std::map<std::string, std::uint8_t> attr;
    for (const FileEntry& e : Read("*.*", AttrAll)) attr[e.Name] = e.Attr;
    return attr["ro.smc"] == (AttrArchive | AttrReadOnly) && attr["rw.smc"] == AttrArchive &&
           attr["rodir"] == (AttrDirectory | AttrReadOnly);
  }));
}

TEST_F(DirReader, UnreadableDirectoryReportsTheErrorAndKeepsTheParent) {
  MakeDir("locked");
  ASSERT_EQ(chmod("locked", 0311), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  EXPECT_TRUE(AsOrdinaryUser([] {
    if (chdir("locked") != 0) return false;
    DirListing l = ReadDirectory("*.*", AttrAll);
    const std::vector<FileEntry> entries = All(l);
    return l.Error == EACCES && entries.size() == 1 && entries[0].Name == ".." &&
           entries[0].Seq == 1 && entries[0].Attr == AttrDirectory;
  }));
}

TEST_F(DirReader, NoParentAtTheRoot) {
  ASSERT_EQ(chdir("/"), 0);
  for (const FileEntry& e : Read("*.*", AttrAll)) EXPECT_NE(e.Name, "..");
  EXPECT_EQ(CurrentSearchPath("*.*"), "/*");
}

TEST_F(DirReader, MaskAndAttributeMask) {
  MakeFile("a.smc");
  MakeFile("b.rom");
  MakeFile(".h.smc");
  MakeDir("d");
  auto names = [](const std::vector<FileEntry>& l) {
    std::vector<std::string> out;
    for (const FileEntry& e : l) out.push_back(e.Name);
    std::sort(out.begin(), out.end());
    return out;
  };
  using V = std::vector<std::string>;
  // Directories are listed whatever the mask, so the user can move on.
  EXPECT_EQ(names(Read("*.smc", AttrAll)), (V{"..", ".h.smc", "a.smc", "d"}));
  // Without the hidden and directory bits only plain files show.
  EXPECT_EQ(names(Read("*", AttrArchive | AttrReadOnly)), (V{"a.smc", "b.rom"}));
}

TEST_F(DirReader, SearchPathIsTheFullPathAndTheMask) {
  EXPECT_EQ(CurrentSearchPath("*.*"), Dir() + "/*");
  EXPECT_EQ(CurrentSearchPath("*.smc"), Dir() + "/*.smc");
}

TEST(DirReaderTime, PackDosTimeClampsToTheDosRange) {
  EXPECT_EQ(PackDosTime(Local(2024, 2, 29, 23, 59, 59)), Packed(2024, 2, 29, 23, 59, 58));
  EXPECT_EQ(PackDosTime(Local(1980, 1, 1, 0, 0, 0)), Packed(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(PackDosTime(Local(1970, 1, 2, 0, 0, 0)), Packed(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(PackDosTime(0), Packed(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(PackDosTime(Local(2107, 12, 31, 23, 59, 59)), Packed(2107, 12, 31, 23, 59, 58));
  EXPECT_EQ(PackDosTime(Local(2200, 6, 1, 12, 0, 0)), Packed(2107, 12, 31, 23, 59, 58));
  EXPECT_EQ(PackDosTime(static_cast<std::time_t>(1) << 60), Packed(2107, 12, 31, 23, 59, 58));
}

}  // namespace
}  // namespace vornis::browser_test
