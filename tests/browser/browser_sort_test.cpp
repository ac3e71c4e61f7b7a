#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "browser/file_list.h"
#include "tests/browser/browser_fixture.h"
#include "ui/look_settings.h"
#include "ui/screen.h"
#include "ui/toolkit.h"

namespace vornis::browser_test {
namespace {

std::vector<std::string> Names(const FileList& l) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < l.Size(); ++i) out.push_back(std::string(l.NameAt(i)));
  return out;
}

TEST(BrowserSort, SplitNameAtTheLastDot) {
  struct Case {
    const char* name;
    const char* base;
    const char* ext;
  };
  for (const Case& c : std::vector<Case>{{"GAME.SMC", "GAME", "SMC"},
                                         {"a.b.c", "a.b", "c"},
                                         {"noext", "noext", ""},
                                         {"trail.", "trail", ""},
                                         {".profile", ".profile", ""},
                                         {".x.y", ".x", "y"},
                                         {"..", "..", ""}}) {
    const NameParts p = SplitName(c.name);
    EXPECT_EQ(p.Base, c.base) << c.name;
    EXPECT_EQ(p.Ext, c.ext) << c.name;
  }
}

TEST(BrowserSort, EveryOrderBothWaysWithTies) {
  // Name, size, time; Seq is the position here. Several tie on size, time, or on the name but
  // for case.
  const std::vector<FileEntry> read = {
      {"b.smc", AttrArchive, 5, 300, 1}, {"A.ROM", AttrArchive, 7, 100, 2},
      {"a.smc", AttrArchive, 5, 300, 3}, {".hidden", AttrArchive | AttrHidden, 9, 100, 4},
      {"c", AttrDirectory, 7, 0, 5},     {"B.MGD", AttrArchive, 1, 200, 6},
      {"A.SMC", AttrArchive, 5, 300, 7}, {"ab", AttrArchive, 7, 0, 8},
  };
  using V = std::vector<std::string>;
  struct Case {
    SortKey key;
    V ascending;
  };
  const std::vector<Case> cases = {
      {SortKey::Natural, {"b.smc", "A.ROM", "a.smc", ".hidden", "c", "B.MGD", "A.SMC", "ab"}},
      // Case-insensitive first, then bytes: "A.SMC" before "a.smc"; "A" before "ab".
      {SortKey::Name, {".hidden", "A.ROM", "A.SMC", "a.smc", "ab", "B.MGD", "b.smc", "c"}},
      {SortKey::Ext, {".hidden", "ab", "c", "B.MGD", "A.ROM", "A.SMC", "a.smc", "b.smc"}},
      {SortKey::Size, {"c", "ab", "A.ROM", ".hidden", "B.MGD", "b.smc", "a.smc", "A.SMC"}},
      {SortKey::Time, {"B.MGD", "b.smc", "a.smc", "A.SMC", "A.ROM", "c", "ab", ".hidden"}},
  };
  for (const Case& c : cases) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(static_cast<int>(c.key) * 2 + descending);
      // From a different starting order each time: the result must not depend on it.
      std::vector<FileEntry> start = read;
      std::reverse(start.begin(), start.end());
      FileList list;
      list.Assign(start);
      list.Sort({SortKey::Size, !descending});
      list.Sort({c.key, descending});
      V want = c.ascending;
      if (descending) std::reverse(want.begin(), want.end());
      EXPECT_EQ(Names(list), want);
    }
  }
}

// A packed DOS time stamp: the date in the high half, the time of day in the low half.
constexpr std::uint32_t DosTime(int year, int month, int day, int hour, int minute) {
  const auto date = static_cast<std::uint32_t>((year - 1980) << 9 | month << 5 | day);
  const auto time = static_cast<std::uint32_t>(hour << 11 | minute << 5);
  return date << 16 | time;
}

TEST(BrowserSort, WholeLongNamesAndTheDateHalfOfTheTimeCount) {
  // The base names agree in their first eight characters; the later dates have the earlier
  // times of day. Read in an order that none of the sorts gives.
  const std::vector<FileEntry> read = {
      {"cartridge_b.smc", AttrArchive, DosTime(1996, 1, 1, 1, 0), 10, 1},
      {"cartridge_c.rom", AttrArchive, DosTime(1995, 6, 1, 8, 0), 20, 2},
      {"cartridge.smc", AttrArchive, DosTime(1995, 1, 1, 12, 0), 30, 3},
      {"cartridge_a.smc", AttrArchive, DosTime(1995, 6, 1, 23, 0), 40, 4},
  };
  using V = std::vector<std::string>;
  struct Case {
    SortKey key;
    V ascending;
  };
  const Case cases[] = {
      {SortKey::Name, {"cartridge.smc", "cartridge_a.smc", "cartridge_b.smc", "cartridge_c.rom"}},
      {SortKey::Ext, {"cartridge_c.rom", "cartridge.smc", "cartridge_a.smc", "cartridge_b.smc"}},
      {SortKey::Time, {"cartridge.smc", "cartridge_c.rom", "cartridge_a.smc", "cartridge_b.smc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    FileList list;
    list.Assign(read);
    list.Sort({c.key, false});
    EXPECT_EQ(Names(list), c.ascending);
  }
}

// Extensions of every length around the four bytes the extension order's key holds whole,
// against the order written out plainly.
TEST(BrowserSort, ExtensionOrderAroundTheKeysFourBytes) {
  const std::vector<std::string> names = {
      "z.abcd",  "a.abcde", "m.abcd", "b.ABCD",
      "q.abc",   "c.abcdz", "y.abcd", "\xff\xff\xff\xff.abcd",
      "b.abcde", "a.abcd",  "abcd",   "x.a",
      "B.abc",   "b.abc",   "a.b.ab", ".abcd",
  };
  std::vector<FileEntry> entries;
  for (const std::string& n : names)
    entries.push_back({n, AttrArchive, 0, 0, static_cast<std::int32_t>(entries.size() + 1)});
  auto fold = [](std::string_view v) {
    std::string out(v);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  std::vector<FileEntry> want = entries;
  std::sort(want.begin(), want.end(), [&](const FileEntry& a, const FileEntry& b) {
    const NameParts pa = SplitName(a.Name), pb = SplitName(b.Name);
    return std::tuple(fold(pa.Ext), fold(pa.Base), pa.Ext, pa.Base, a.Seq) <
           std::tuple(fold(pb.Ext), fold(pb.Base), pb.Ext, pb.Base, b.Seq);
  });
  FileList list;
  list.Assign(entries);
  list.Sort({SortKey::Ext, false});
  std::vector<std::string> wantNames;
  for (const FileEntry& e : want) wantNames.push_back(e.Name);
  EXPECT_EQ(Names(list), wantNames);
}

// Seeded names that share long beginnings and differ anywhere in them, in the bytes around
// "a", "z", "A" and "Z", in bytes above 0x7F and in case, by name and by extension, against
// the order written out plainly: the comparison that works on eight bytes at a time and skips
// what the key already told must order them as byte-by-byte folding does.
TEST(BrowserSort, NameAndExtensionOrdersOfLongSharedBeginnings) {
  const std::string bytes = "aAzZ`{@[.x9 _\x7f\x80\xc3\xe1\xfa";
  const std::string stems[] = {"", "Super Bowling Tribe (", "super bowling tribe (",
                               "Super Bowling Tribes", "Alpha.Beta.Gamma.Delta"};
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  std::vector<FileEntry> entries;
  for (int k = 0; k < 3000; ++k) {
    std::string name = stems[next() % std::size(stems)];
    const std::size_t extra = next() % 24;
    for (std::size_t i = 0; i < extra; ++i) name += bytes[next() % bytes.size()];
    if (name.empty() || name == "." || name == "..") name = "n";
    entries.push_back({name, AttrArchive, 0, 0, static_cast<std::int32_t>(entries.size() + 1)});
  }
  auto fold = [](std::string_view v) {
    std::string out(v);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  for (const SortKey key : {SortKey::Name, SortKey::Ext}) {
    SCOPED_TRACE(static_cast<int>(key));
    std::vector<FileEntry> want = entries;
    std::sort(want.begin(), want.end(), [&](const FileEntry& a, const FileEntry& b) {
      NameParts pa = SplitName(a.Name), pb = SplitName(b.Name);
      if (key == SortKey::Ext) std::swap(pa.Base, pa.Ext), std::swap(pb.Base, pb.Ext);
      return std::tuple(fold(pa.Base), fold(pa.Ext), pa.Base, pa.Ext, a.Seq) <
             std::tuple(fold(pb.Base), fold(pb.Ext), pb.Base, pb.Ext, b.Seq);
    });
    FileList list;
    list.Assign(entries);
    list.Sort({key, false});
    std::vector<std::string> wantNames;
    for (const FileEntry& e : want) wantNames.push_back(e.Name);
    EXPECT_EQ(Names(list), wantNames);
  }
}

// Lists larger than the few thousand entries the name orders sort with scratch: they are split
// in place on one byte at a time first. Names share long beginnings (as a collection's titles
// do), thousands are equal but for case, and together they fill more than one chunk of names,
// so the places in the order of reading are counted across chunks.
TEST(BrowserSort, LargeListsInEveryNameOrderAsThePlainOrder) {
  const std::string bytes = "aAzZ.x9 _\x80\xe1";
  const std::string stems[] = {"Super Bowling Tribe (",
                               "super bowling tribe (",
                               "Super Bowling Tribes.",
                               "Legend of the Mystic Ninja ",
                               "",
                               "Legend of the Mystic Ninja (USA) (Rev A) [!]"};
  std::uint32_t seed = 777;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  std::vector<FileEntry> entries;
  for (int k = 0; k < 40'000; ++k) {
    std::string name = stems[next() % std::size(stems)];
    const std::size_t extra = next() % 20;
    for (std::size_t i = 0; i < extra; ++i) name += bytes[next() % bytes.size()];
    if (name.empty() || name == "." || name == "..") name = "n";
    entries.push_back({name, AttrArchive, 0, 0, static_cast<std::int32_t>(entries.size() + 1)});
  }
  // Equal but for case, more of them than one bucket holds.
  for (int k = 0; k < 20'000; ++k) {
    std::string name = "abcdefghijklmnop.smc";
    for (std::size_t b = 0; b < 16; ++b)
      if ((k >> b) & 1) name[b] = static_cast<char>(name[b] - 'a' + 'A');
    entries.push_back({name, AttrArchive, 0, 0, static_cast<std::int32_t>(entries.size() + 1)});
  }
  auto fold = [](std::string_view v) {
    std::string out(v);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  // Read in an order that is none of the sorts'.
  std::vector<FileEntry> read = entries;
  for (std::size_t i = read.size(); i > 1; --i) std::swap(read[i - 1], read[next() % i]);
  for (std::size_t i = 0; i < read.size(); ++i) read[i].Seq = static_cast<std::int32_t>(i + 1);
  FileList list;
  list.Assign(read);
  for (const SortKey key : {SortKey::Name, SortKey::Ext, SortKey::Natural}) {
    std::vector<FileEntry> want = read;
    std::sort(want.begin(), want.end(), [&](const FileEntry& a, const FileEntry& b) {
      if (key == SortKey::Natural) return a.Seq < b.Seq;
      NameParts pa = SplitName(a.Name), pb = SplitName(b.Name);
      if (key == SortKey::Ext) std::swap(pa.Base, pa.Ext), std::swap(pb.Base, pb.Ext);
      return std::tuple(fold(pa.Base), fold(pa.Ext), pa.Base, pa.Ext, a.Seq) <
             std::tuple(fold(pb.Base), fold(pb.Ext), pb.Base, pb.Ext, b.Seq);
    });
    for (const bool descending : {false, true}) {
      SCOPED_TRACE(static_cast<int>(key) * 2 + descending);
      list.Sort({key, descending});
      ASSERT_EQ(list.Size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) {
        const FileEntry& w = want[descending ? want.size() - 1 - i : i];
        ASSERT_EQ(list.NameAt(i), w.Name) << "place " << i;
        ASSERT_EQ(list.At(i).Seq, w.Seq) << "place " << i << ": " << w.Name;
      }
    }
  }
}

TEST(BrowserSort, NoFilesLineStaysFirst) {
  FileList list;
  list.Assign({NoFilesPlaceholder(), {"..", AttrDirectory, 0, 0, 2}});
  for (SortOrder o : {SortOrder{SortKey::Name, false}, SortOrder{SortKey::Name, true},
                      SortOrder{SortKey::Size, true}}) {
    list.Sort(o);
    EXPECT_TRUE(IsNoFilesPlaceholder(list.At(0)));
  }
}

class BrowserSortDialog : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MakeFile("b.aaa", 1);
    MakeFile("a.zzz", 2);
    MakeFile("c.mmm", 3);
    MakeDir("sub");
    SetUpBrowser(b);  // by name: "..", a.zzz, b.aaa, c.mmm, sub
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    const Screen& s = Toolkit::TheScreen();
    for (int c = 0; c < 5; ++c) {
      std::string t = s.Text(4 + 15 * c, 16 + 15 * c, 3);
      out.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
    }
    return out;
  }
  test::ToolkitFixture tk;
  FileBrowser b;
};

TEST_F(BrowserSortDialog, CancelKeepsOrderHighlightAndScreen) {
  tk.Console.Push({KeyRight, KeyRight});
  EXPECT_FALSE(BrowseUntilDone(b));
  const Screen before = Toolkit::TheScreen();
  for (std::vector<KeyCode> keys :
       {std::vector<KeyCode>{'S', 'E', 'D', KeyEsc}, std::vector<KeyCode>{'s', 'T', 'C'}}) {
    for (KeyCode k : keys) tk.Console.Push(k);
    EXPECT_FALSE(BrowseUntilDone(b));
    EXPECT_EQ(b.CurrentEntry().Name, "b.aaa");
    EXPECT_TRUE(test::SameScreen(before, Toolkit::TheScreen()));
  }
}

TEST_F(BrowserSortDialog, OkSortsPutsTheHighlightFirstAndHoldsInEveryDirectoryEntered) {
  tk.Console.Push({KeyRight, KeyRight, 'S', 'E', 'D', 'O'});
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a.zzz", "c.mmm", "b.aaa", "sub/", "../"}));
  EXPECT_EQ(b.CurrentEntry().Name, "a.zzz");
  EXPECT_EQ(Toolkit::TheScreen().At(3, 3).Attr, CurrentLook().ListHighlight);

  // Into sub and back: the list comes in the order the dialog shows, extension descending, and
  // F10 alone sorts that way again.
  tk.Console.Push({KeyRight, KeyRight, KeyRight, KeyEnter, KeyRight, KeyEnter});
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a.zzz", "c.mmm", "b.aaa", "sub/", "../"}));
  EXPECT_EQ(b.CurrentEntry().Name, "a.zzz");
  tk.Console.Push({'S', KeyF10});
  EXPECT_FALSE(BrowseUntilDone(b));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a.zzz", "c.mmm", "b.aaa", "sub/", "../"}));
}

}  // namespace
}  // namespace vornis::browser_test
