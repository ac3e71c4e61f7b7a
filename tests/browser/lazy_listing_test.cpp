// The listing looks at an entry only when it is shown, handed on or sorted by size or time.
// These tests hold it to what a listing that looks at every entry while reading shows, also
// when entries change between the reading and the looking.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "browser/dir_reader.h"
#include "browser/entry_stat.h"
#include "browser/file_list.h"
#include "tests/browser/browser_fixture.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace vornis::browser_test {
namespace {

class LazyListing : public TempDirTest {};

auto Fields(const FileEntry& e) {
  return std::tie(e.Name, e.Attr, e.Time, e.Size, e.Seq);
}

std::vector<FileEntry> Shown(FileList& list) {
  std::vector<FileEntry> out;
  for (std::size_t i = 0; i < list.Size(); ++i) out.push_back(list.At(i));
  return out;
}

// The listing as it was made before: every name looked at as it is read, the parent, the
// subdirectories, then the rest.
std::vector<FileEntry> LookAtEveryEntry() {
  const Identity me = Identity::OfThisProcess(AT_FDCWD);
  std::vector<FileEntry> dirs = {{"..", 0, 0, 0, 0}}, files;
  DIR* d = opendir(".");
  while (const dirent* de = readdir(d)) {
    const std::string n = de->d_name;
    if (n == "." || n == "..") continue;
    const EntryStat s = DescribeEntry(AT_FDCWD, n.c_str(), me);
    ((s.Attr & AttrDirectory) ? dirs : files).push_back({n, s.Attr, s.Time, s.Size, 0});
  }
  closedir(d);
  const EntryStat up = DescribeEntry(AT_FDCWD, "..", me);
  dirs[0] = {"..", up.Attr, up.Time, up.Size, 0};
  dirs.insert(dirs.end(), files.begin(), files.end());
  for (std::size_t i = 0; i < dirs.size(); ++i) dirs[i].Seq = static_cast<std::int32_t>(i + 1);
  return dirs;
}

TEST_F(LazyListing, ShowsWhatLookingAtEveryEntryShowedInEveryOrder) {
  // One level down, so that ".." is this test's own directory, which nothing else changes.
  MakeDir("listed");
  ASSERT_EQ(chdir("listed"), 0);
  MakeFile("GAME.SMC", 4608);
  SetMtime("GAME.SMC", 770'000'000);
  MakeFile(".hidden", 3);
  MakeDir("sub");
  MakeDir(".git");
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  ASSERT_EQ(symlink("nowhere", "dangling"), 0);
  ASSERT_EQ(symlink("GAME.SMC", "link.smc"), 0);
  ASSERT_EQ(symlink("sub", "linkdir"), 0);
  MakeFile("ro.smc", 7);
  ASSERT_EQ(chmod("ro.smc", 0444), 0);
  // Enough entries that the size and time orders look at them on several threads, with sizes
  // and times that tie in places.
  constexpr int Many = 5000;
  for (int i = 0; i < Many; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "n%04d.e%02d", i, (i * 37) % 100);
    MakeFile(name);
    ASSERT_EQ(truncate(name, (i * 7919) % 1000), 0);
    SetMtime(name, 1'600'000'000 + ((i * 104729) % 3000) * 60);
  }
  const std::vector<FileEntry> full = LookAtEveryEntry();

  {
    // Reading looks at the links alone: the directory tells what everything else is.
    const DirListing l = ReadDirectory("*.*", AttrAll);
    std::size_t looked = 0;
    for (std::size_t i = 0; i < l.Entries.Size(); ++i) looked += l.Entries.Described(i);
    EXPECT_LE(looked, 4u);  // "..", dangling, link.smc, linkdir
  }
  for (SortKey key :
       {SortKey::Natural, SortKey::Name, SortKey::Ext, SortKey::Size, SortKey::Time}) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(static_cast<int>(key) * 2 + descending);
      FileList lazy;
      lazy.Assign(ReadDirectory("*.*", AttrAll).Entries);
      lazy.Sort({key, descending});
      FileList eager;
      eager.Assign(full);
      eager.Sort({key, descending});
      const std::vector<FileEntry> got = Shown(lazy), want = Shown(eager);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(Fields(got[i]), Fields(want[i])) << "place " << i << ": " << got[i].Name;
      }
    }
  }
}

TEST_F(LazyListing, EntriesThatChangeBeforeTheyAreShown) {
  MakeFile("keep.smc", 100);
  MakeFile("gone.smc", 200);
  MakeFile("swapped.smc", 300);
  MakeDir("gonedir");
  FileList list;
  list.Assign(ReadDirectory("*.*", AttrAll).Entries);
  ASSERT_EQ(unlink("gone.smc"), 0);
  ASSERT_EQ(rmdir("gonedir"), 0);
  ASSERT_EQ(unlink("swapped.smc"), 0);
  ASSERT_EQ(mkdir("swapped.smc", 0755), 0);
  list.Sort({SortKey::Size, false});  // looks at every entry, the vanished ones too

  // What is gone keeps what the directory said it was, with nothing in it; what was replaced
  // shows as what is there now.
  const std::uint32_t earliest = PackDosTime(0);
  struct Want {
    const char* name;
    std::uint8_t attr;
    std::int64_t size;
  };
  std::vector<Want> want = {{"..", AttrDirectory, 0},
                            {"gonedir", AttrDirectory, 0},
                            {"gone.smc", AttrArchive, 0},
                            {"swapped.smc", AttrDirectory, 0},
                            {"keep.smc", AttrArchive, 100}};
  std::vector<std::string> order;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    const FileEntry e = list.At(i);
    order.push_back(e.Name);
    for (const Want& w : want) {
      if (e.Name != w.name) continue;
      EXPECT_EQ(e.Attr, w.attr) << e.Name;
      EXPECT_EQ(e.Size, w.size) << e.Name;
      if (e.Name.rfind("gone", 0) == 0) {
        EXPECT_EQ(e.Time, earliest) << e.Name;
      }
    }
  }
  EXPECT_EQ(order.size(), want.size());
  EXPECT_EQ(order.back(), "keep.smc");

  // Once looked at, an entry keeps what it showed, as a listing read at once did.
  ASSERT_EQ(unlink("keep.smc"), 0);
  list.Sort({SortKey::Time, true});
  list.Sort({SortKey::Size, true});
  EXPECT_EQ(list.At(0).Name, "keep.smc");
  EXPECT_EQ(list.At(0).Size, 100);
}

TEST_F(LazyListing, TheScreenShowsAVanishedEntrySoundly) {
  test::ToolkitFixture tk;
  MakeFile("a.smc", 10);
  MakeFile("b.smc", 20);
  FileBrowser b;
  SetUpBrowser(b);  // "..", a.smc, b.smc: read, but only drawn when browsing starts
  ASSERT_EQ(unlink("b.smc"), 0);
  tk.Console.Push({KeyRight, KeyRight});
  EXPECT_FALSE(BrowseUntilDone(b));
  const std::string message = Toolkit::TheScreen().Text(2, 79, 22);
  EXPECT_EQ(message.substr(0, 7), " b.smc ") << message;
  EXPECT_NE(message.find("0  1980-01-01 00:00  ----A"), std::string::npos) << message;
  tk.Console.Push({'S', 'S', 'O'});  // by size: the vanished entry, now empty, before a.smc
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(b.CurrentEntry().Name, "..");
  tk.Console.Push(KeyRight);
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(b.CurrentEntry().Name, "b.smc");
}

}  // namespace
}  // namespace vornis::browser_test
