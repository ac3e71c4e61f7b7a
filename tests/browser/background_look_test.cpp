// Entries not yet looked at are looked at while the browser waits for keys, a small batch at a
// time, and a key typed meanwhile is taken as soon as the batch under way is done. The size and
// time orders, which look at whatever is left, stop between batches when asked to.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "browser/dir_reader.h"
#include "browser/file_list.h"
#include "tests/browser/browser_fixture.h"

namespace vornis::browser_test {
namespace {

// The line under the list that describes the highlighted entry.
constexpr int MessageRow = 22;

class BackgroundLooking : public TempDirTest {
 protected:
  // f0000 .. f(n-1), file i being n - i bytes long, so the size order reverses the names.
  static void MakeFiles(int n) {
    for (int i = 0; i < n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%04d", i);
      MakeFile(name);
      ASSERT_EQ(truncate(name, n - i), 0);
    }
  }
};

TEST_F(BackgroundLooking, GoesOnWhileNoKeyWaitsAndAKeyIsTakenAtOnce) {
  constexpr int Files = 2000;
  MakeFiles(Files);
  test::ToolkitFixture tk;
  FileBrowser b;
  SetUpBrowser(b);
  const std::size_t total = Files + 1;  // and ".."
  std::vector<std::size_t> looked;      // at every test for a key
  std::size_t atPush = 0, atTaken = 0;
  tk.Console.OnWait = [&] {
    looked.push_back(b.EntriesLookedAt());
    if (atPush == 0 && looked.back() > 300) {
      atPush = looked.back();
      tk.Console.PushTogether({KeyEnd});
    } else if (atPush != 0 && atTaken == 0 && tk.Console.Pending() == 0) {
      atTaken = looked.back();
    }
  };
  EXPECT_FALSE(BrowseUntilDone(b));
  ASSERT_NE(atPush, 0u) << "nothing was looked at in the background";
  // The key came between two small batches: the End drew the last page (90 entries looked at)
  // and at most one batch more had been looked at by then.
  EXPECT_LE(atTaken, atPush + 90 + 64);
  EXPECT_LT(atTaken, total / 2);
  EXPECT_EQ(b.CurrentEntry().Name, "f1999");
  // Left alone after the key, the browser looked at every entry, then waited without end.
  EXPECT_EQ(looked.back(), total);
  for (std::size_t i = 1; i < looked.size(); ++i) EXPECT_LE(looked[i] - looked[i - 1], 90u + 64u);
}

// A key that arrives while entries are still to be looked at is done, and the screen showing
// it presented, before the next batch: the Right moves to an entry already on the screen, so
// not one entry is looked at between its arrival and the screen that shows where it led. Then
// the looking goes on, a batch between two tests for a key, to the last entry.
TEST_F(BackgroundLooking, AKeyArrivingIsShownBeforeTheNextBatchAndTheLookingGoesOn) {
  constexpr int Files = 2000;
  MakeFiles(Files);
  test::ToolkitFixture tk;
  FileBrowser b;
  SetUpBrowser(b);
  const std::size_t total = Files + 1;  // and ".."
  std::vector<std::size_t> looked;      // at every test for a key
  std::size_t pushedAt = 0;             // the test for a key at which the Right arrived
  std::optional<std::size_t> lookedWhenShown;
  std::string shownLine;
  tk.Console.OnWait = [&] {
    looked.push_back(b.EntriesLookedAt());
    if (pushedAt == 0 && looked.back() > 300 && looked.back() < total) {
      pushedAt = looked.size();
      tk.Console.PushTogether({KeyRight});
    }
  };
  tk.Console.OnPresent = [&] {
    if (pushedAt == 0 || lookedWhenShown) return;
    lookedWhenShown = b.EntriesLookedAt();
    shownLine = tk.Console.Presented().Text(2, 79, MessageRow);
  };
  EXPECT_FALSE(BrowseUntilDone(b));
  ASSERT_NE(pushedAt, 0u) << "nothing was looked at in the background";
  ASSERT_TRUE(lookedWhenShown) << "nothing was shown after the key";
  // The first screen after the key shows the entry it moved to, with no batch before it.
  EXPECT_EQ(shownLine.substr(0, 6), " f0000") << shownLine;
  EXPECT_EQ(*lookedWhenShown, looked[pushedAt - 1]);
  EXPECT_EQ(b.CurrentEntry().Name, "f0000");
  // Then the batches went on, one between two tests for a key, until every entry was looked at.
  ASSERT_GT(looked.size(), pushedAt + 1);
  EXPECT_EQ(looked.back(), total);
  for (std::size_t i = pushedAt; i < looked.size(); ++i) EXPECT_LE(looked[i] - looked[i - 1], 64u);
  EXPECT_GT(looked.size(), pushedAt + (total - looked[pushedAt - 1]) / 64);
}

TEST_F(BackgroundLooking, TheSizeOrderStopsBetweenBatchesWhenAsked) {
  // On one thread and on several (4096 entries and more to look at).
  for (const int files : {600, 6000}) {
    SCOPED_TRACE(files);
    MakeDir("d" + std::to_string(files));
    ASSERT_EQ(chdir(("d" + std::to_string(files)).c_str()), 0);
    MakeFiles(files);
    FileList list;
    list.Assign(ReadDirectory("*.*", AttrAll).Entries);
    const std::string firstBefore(list.NameAt(1));
    const std::uint64_t generation = list.Generation();
    // Asked before the first batch, and after each batch of 256 of this thread. With other
    // threads at work, how far they get before this one asks again depends on the scheduler
    // (they may finish it all): there, only the question before the first batch is certain.
    for (const int stopAt : {1, 2}) {
      if (files >= 4096 && stopAt == 2) continue;
      int asked = 0;
      EXPECT_FALSE(list.Sort({SortKey::Size, false}, [&] { return ++asked == stopAt; }));
      EXPECT_EQ(asked, stopAt);
      // Left as it was.
      EXPECT_EQ(list.Generation(), generation);
      EXPECT_EQ(list.NameAt(1), firstBefore);
      // ".." alone, looked at with the reading; then the first 256 places, ".." among them.
      EXPECT_EQ(list.DescribedCount(), stopAt == 1 ? 1u : 256u);
    }
    // Not asked to stop, the same order sorts.
    EXPECT_TRUE(list.Sort({SortKey::Size, false}, [] { return false; }));
    EXPECT_EQ(list.DescribedCount(), static_cast<std::size_t>(files) + 1);
    char smallest[16];
    std::snprintf(smallest, sizeof smallest, "f%04d", files - 1);
    EXPECT_EQ(list.NameAt(1), smallest);  // after "..", whose size counts as 0
    ASSERT_EQ(chdir(Dir().c_str()), 0);
  }
}

}  // namespace
}  // namespace vornis::browser_test
