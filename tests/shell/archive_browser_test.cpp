// The browser inside an archive, on the scripted console: entered like a directory, left by
// "..", its members shown, probed and converted as files are, and every member that cannot be
// read told in a box while the browser stays up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/browser_view.h"
#include "browser/dir_reader.h"
#include "db/image_hashes.h"
#include "shell/details_window.h"
#include "shell/info_window.h"
#include "shell/main_screen.h"
#include "tests/support/archive_maker.h"
#include "tests/support/dat_writer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"
#include "ui/keyboard_input.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

using test::ArchiveItem;
using test::ArchiveKind;
using test::Bytes;

const Bytes Headered = mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 2, true));
const Bytes HiRom = mkimage::ImageBytes(mkimage::RealImage(CartMapping::HiROM, 4, false));
constexpr std::int64_t BigSize = (std::int64_t{64} << 20) + 512;
constexpr std::time_t GameTime = 1600000000;

std::vector<KeyCode> Typed(const std::string& text) {
  return std::vector<KeyCode>(text.begin(), text.end());
}

class ArchiveBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mkimage::WriteImage("ALPHA.MGD", mkimage::ImageOfMbit(4, false)));
    ASSERT_TRUE(test::MakeArchive("games.zip", ArchiveKind::Zip,
                                  {{.Path = "set/GAME.SMC", .Data = Headered, .Time = GameTime},
                                   {.Path = "../../x.sfc", .Data = HiRom},
                                   {.Path = "notes.txt", .Data = Bytes{'h', 'i'}},
                                   {.Path = "BIG.SMC", .Data = {}, .Zeros = BigSize}}));
    ASSERT_TRUE(test::MakeArchive("locked.zip", ArchiveKind::Zip,
                                  {{.Path = "GAME.SMC", .Data = Headered}}, "secret"));
    ASSERT_TRUE(test::MakeArchive(
        "good.zip", ArchiveKind::ZipStored,
        {{.Path = "FIRST.SMC", .Data = Headered}, {.Path = "SECOND.MGD", .Data = HiRom}}));
    const Bytes good = test::ReadBytes("good.zip");
    ASSERT_TRUE(mkimage::WriteFile("cut.zip", Bytes(good.begin(), good.end() - 3000)));
  }

  // Runs the program on keys: the highlight is moved by a search for each name, then key.
  test::ProgramRun Run(const std::vector<std::vector<KeyCode>>& steps) {
    for (const auto& keys : steps)
      for (const KeyCode k : keys) tk.Console.Push(k);
    return test::RunProgramOn(tk.Console);
  }
  // A search for text, ended with Enter, then key.
  static std::vector<KeyCode> On(const std::string& text, KeyCode key) {
    std::vector<KeyCode> keys{'/'};
    for (const KeyCode k : Typed(text)) keys.push_back(k);
    keys.push_back(KeyEnter);
    keys.push_back(key);
    return keys;
  }

  test::TempDir dir;
  test::ToolkitFixture tk;
};

std::string Caption(const Screen& s) {
  return s.RowText(2);
}

TEST_F(ArchiveBrowser, EnterListsTheMembersAndDotDotLeadsBackWithTheHighlightOnTheArchive) {
  test::ProgramRun r = Run({On("games", KeyEnter)});
  const std::string path = std::filesystem::current_path().string();
  EXPECT_NE(Caption(r.screen).find(path + "/games.zip#*"), std::string::npos) << Caption(r.screen);
  const std::string all = r.screen.Dump();
  // The paths' "..", "/" and empty parts name no folder: x.sfc is at the top.
  for (const char* name : {"set/", "x.sfc", "notes.txt", "BIG.SMC", "../"})
    EXPECT_NE(all.find(name), std::string::npos) << name << "\n" << all;
  EXPECT_EQ(all.find("ALPHA.MGD"), std::string::npos);

  // Into the folder, back out of it onto it, out of the archive onto the archive.
  test::ToolkitFixture again;
  for (const KeyCode k : On("games", KeyEnter)) again.Console.Push(k);
  for (const KeyCode k : On("set", KeyEnter)) again.Console.Push(k);
  again.Console.Push({KeyCtrlPgUp, KeyEnter, KeyF10});
  r = test::RunProgramOn(again.Console);
  EXPECT_EQ(CurrentFileEntry.Name, "set");
  EXPECT_NE(Caption(r.screen).find("games.zip#*"), std::string::npos) << Caption(r.screen);

  test::ToolkitFixture out;
  for (const KeyCode k : On("games", KeyEnter)) out.Console.Push(k);
  out.Console.Push({KeyCtrlPgUp, KeyEnter, 'x', KeyF10});
  r = test::RunProgramOn(out.Console);
  EXPECT_EQ(CurrentFileEntry.Name, "games.zip");
  EXPECT_EQ(Caption(r.screen).find('#'), std::string::npos) << Caption(r.screen);
}

// A member whose name starts with a dot has the hidden attribute, as such a file in a folder
// has: the message line says so.
TEST_F(ArchiveBrowser, AMemberNamedWithADotIsHiddenAsAFileIs) {
  ASSERT_TRUE(test::MakeArchive("dots.zip", ArchiveKind::Zip,
                                {{.Path = ".hidden.smc", .Data = Headered, .Time = GameTime},
                                 {.Path = "SHOWN.SMC", .Data = Headered, .Time = GameTime}}));
  const auto size = static_cast<std::int64_t>(Headered.size());
  for (const char* name : {".hidden.smc", "SHOWN.SMC"}) {
    SCOPED_TRACE(name);
    test::ToolkitFixture run;
    for (const KeyCode k : On("dots", KeyEnter)) run.Console.Push(k);
    for (const KeyCode k : On(name, KeyNone)) run.Console.Push(k);
    run.Console.Push(KeyF10);
    const test::ProgramRun r = test::RunProgramOn(run.Console);
    const bool hidden = name[0] == '.';
    const FileEntry member{name, static_cast<std::uint8_t>(AttrArchive | (hidden ? AttrHidden : 0)),
                           PackDosTime(GameTime), size, 1};
    EXPECT_NE(r.screen.Dump().find(EntryDetails(member)), std::string::npos) << r.screen.Dump();
  }
}

TEST_F(ArchiveBrowser, SizesAndDatesComeFromTheArchiveAndSortingUsesThem) {
  test::ProgramRun r = Run({On("games", KeyEnter), On("set", KeyEnter), On("GAME", KeyNone)});
  const FileEntry game{"GAME.SMC", AttrArchive, PackDosTime(GameTime),
                       static_cast<std::int64_t>(Headered.size()), 1};
  EXPECT_NE(r.screen.Dump().find(EntryDetails(game)), std::string::npos) << r.screen.Dump();

  // Size, descending: the 64 MiB member comes first.
  test::ToolkitFixture sorted;
  for (const KeyCode k : On("games", KeyEnter)) sorted.Console.Push(k);
  sorted.Console.Push({'S', 'S', 'D', 'O', KeyF10});
  test::RunProgramOn(sorted.Console);
  EXPECT_EQ(CurrentFileEntry.Name, "BIG.SMC");
  EXPECT_EQ(CurrentFileEntry.Size, BigSize);
}

TEST_F(ArchiveBrowser, TheInformationWindowOnAMemberIsTheWindowOnTheSameBytesAsAFile) {
  const test::ProgramRun r = Run({On("games", KeyEnter), On("x.s", KeyEnter)});
  // The oracle: the window on a file of that name and those bytes.
  ASSERT_TRUE(mkimage::WriteFile("x.sfc", HiRom));
  test::ToolkitFixture file;
  Screen expected;
  file.Console.OnWait = [&] { expected = Toolkit::TheScreen(); };
  file.Console.Push('x');
  ShowInfo(FileEntry{"x.sfc", AttrArchive, 0, static_cast<std::int64_t>(HiRom.size()), 1});
  for (int row = 10; row <= 21; ++row)
    EXPECT_EQ(r.screen.Text(25, 65, row), expected.Text(25, 65, row)) << row;
  EXPECT_NE(r.screen.Text(26, 64, 13).find("MGD/Binary"), std::string::npos);
}

TEST_F(ArchiveBrowser, CConvertsTheMemberIntoACopyBesideTheArchive) {
  const test::ProgramRun r =
      Run({On("games", KeyEnter), On("set", KeyEnter), On("GAME", 'C'), {KeyAlt('O')}});
  const Bytes copy = test::ReadBytes("GAME.MGD");
  EXPECT_EQ(copy, Bytes(Headered.begin() + 512, Headered.end()));
  EXPECT_FALSE(std::filesystem::exists("set"));
  // Still inside the archive, at the top of the list again.
  EXPECT_NE(Caption(r.screen).find("games.zip#set/*"), std::string::npos) << Caption(r.screen);
}

// A 7z as 7-Zip writes it by default keeps its members in one solid block: each is opened in
// turn (the last first, then one before it) and converted from its own bytes. Before, every
// member after the first was "damaged".
TEST_F(ArchiveBrowser, EveryMemberOfASolidSevenZipOpensAndConverts) {
  if (std::system("command -v 7zz >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "7zz (Debian package 7zip) is not installed";
  std::vector<Bytes> images;
  std::string names;
  ASSERT_TRUE(std::filesystem::create_directory("src"));
  for (int i = 1; i <= 4; ++i) {
    mkimage::ImageRecipe r = mkimage::RealImage(CartMapping::HiROM, 4, false);
    r.Name = "SOLID GAME " + std::to_string(i);
    images.push_back(mkimage::ImageBytes(r));
    const std::string name = "G" + std::to_string(i) + ".SFC";
    ASSERT_TRUE(mkimage::WriteFile("src/" + name, images.back()));
    names += " " + name;
  }
  ASSERT_EQ(std::system(("cd src && 7zz a -bd ../solid.7z" + names + " >/dev/null").c_str()), 0);
  for (const int i : {4, 3}) {
    SCOPED_TRACE(i);
    test::ToolkitFixture run;
    const std::string name = "G" + std::to_string(i);
    for (const KeyCode k : On("solid", KeyEnter)) run.Console.Push(k);
    for (const KeyCode k : On(name, 'C')) run.Console.Push(k);
    run.Console.Push(KeyAlt('O'));
    test::RunProgramOn(run.Console);
    const Bytes copy = test::ReadBytes(name + ".SMC");
    ASSERT_EQ(copy.size(), images[static_cast<std::size_t>(i - 1)].size() + 512);
    EXPECT_EQ(Bytes(copy.begin() + 512, copy.end()), images[static_cast<std::size_t>(i - 1)]);
  }
}

TEST_F(ArchiveBrowser, AMemberThatCannotBeReadIsToldByNameAndTheBrowserGoesOn) {
  struct Case {
    const char* what;
    std::vector<std::vector<KeyCode>> keys;
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"too large, Enter",
       {On("games", KeyEnter), On("BIG", KeyEnter), {'x'}},
       "games.zip#BIG.SMC",
       "too large for a cartridge image"},
      {"too large, C",
       {On("games", KeyEnter), On("BIG", 'C')},
       "games.zip#BIG.SMC",
       "too large for a cartridge image"},
      {"encrypted", {On("locked", KeyEnter), On("GAME", 'C')}, "locked.zip#GAME.SMC", "encrypted"},
      // The window needs only a few kilobytes of the member; the copy needs all of it.
      {"damaged",
       {On("cut", KeyEnter), On("SECOND", 'C'), {KeyAlt('O')}},
       "cut.zip#SECOND.MGD",
       "damaged archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ToolkitFixture run;
    Screen boxed;
    for (const auto& keys : c.keys)
      for (const KeyCode k : keys) run.Console.Push(k);
    run.Console.OnWait = [&] {
      if (run.Console.Pending() == 0) boxed = Toolkit::TheScreen();
    };
    const test::ProgramRun r = test::RunProgramOn(run.Console);
    EXPECT_EQ(r.exitCode, -1);  // still running
    const std::string shown = boxed.Dump();
    EXPECT_NE(shown.find("Archive Error"), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.name), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;

    // The box closes and the browser, still in the archive, takes keys again.
    test::ToolkitFixture after;
    for (const auto& keys : c.keys)
      for (const KeyCode k : keys) after.Console.Push(k);
    // Typed once the box is up: keys typed during a copy are dropped.
    bool typed = false;
    after.Console.OnWait = [&] {
      if (!typed && after.Console.Pending() == 0 &&
          Toolkit::TheScreen().Dump().find("Archive Error") != std::string::npos) {
        typed = true;
        after.Console.Push({'o', '/', '.', '.', KeyEnter, KeyF10});
      }
    };
    const test::ProgramRun next = test::RunProgramOn(after.Console);
    EXPECT_EQ(CurrentFileEntry.Name, "..");
    EXPECT_NE(Caption(next.screen).find(".zip#"), std::string::npos) << next.screen.Dump();
  }
}

// The details window's rows (title row included) while it waits for its key.
std::string DetailsRegion(const Screen& s) {
  return test::Region(s, 8, 3, 73, 23);
}

bool DetailsUp(const Screen& s) {
  const std::string body = test::Region(s, 9, 4, 72, 10);
  return s.Text(8, 73, 3).find("Details") != std::string::npos &&
         (body.find("SHA-1") != std::string::npos || body.find("Error") != std::string::npos ||
          body.find("File Format") != std::string::npos);
}

// Runs the program on keys with databases; once the details window waits for its key, its
// screen is kept and then is typed.
struct DetailsRun {
  Screen window;
  test::ProgramRun run;
};

DetailsRun RunToDetails(test::ScriptedConsole& console, DatabaseSet& dbs,
                        const std::vector<KeyCode>& then) {
  DetailsRun r;
  bool typed = false;
  console.OnWait = [&] {
    if (!typed && console.Pending() == 0 && DetailsUp(Toolkit::TheScreen())) {
      typed = true;
      r.window = Toolkit::TheScreen();
      for (const KeyCode k : then) console.Push(k);
    }
  };
  try {
    const ProgramEnd end = RunProgram(dbs);
    r.run.exitCode = end.Code;
    r.run.screen = Toolkit::TheScreen();
  } catch (const test::ScriptExhausted&) {
    r.run.screen = console.Presented();
  }
  console.OnWait = nullptr;
  return r;
}

std::string HashOf(const Bytes& bytes, std::size_t from, std::size_t size) {
  ImageHasher hasher;
  hasher.Feed(std::span(bytes).subspan(from, size));
  return Sha1Text(hasher.Finish().Image.Sha1);
}

std::string CrcOf(const Bytes& bytes, std::size_t from, std::size_t size) {
  ImageHasher hasher;
  hasher.Feed(std::span(bytes).subspan(from, size));
  return Crc32Text(hasher.Finish().Image.Crc32);
}

// F3 on a member reads it through its stream and shows what F3 shows on a file of the same
// bytes: hashes, checksum, the match, chip by chip where the database lists chips (their
// hashes then come from the one pass over the stream). Only the name differs: ARCHIVE#MEMBER.
TEST_F(ArchiveBrowser, F3OnAMemberShowsTheDetailsOfTheSameBytesAsAFile) {
  const std::size_t half = HiRom.size() / 2;
  ASSERT_TRUE(dir.AddFile(
      "list.xml",
      test::SoftwareListDat(
          {{"Headered Game",
            {{static_cast<std::int64_t>(Headered.size() - 512),
              CrcOf(Headered, 512, Headered.size() - 512),
              HashOf(Headered, 512, Headered.size() - 512), 0}},
            "hdr"},
           {"Two Chip Game",
            {{static_cast<std::int64_t>(half), CrcOf(HiRom, 0, half), HashOf(HiRom, 0, half), 0},
             {static_cast<std::int64_t>(half), CrcOf(HiRom, half, half), HashOf(HiRom, half, half),
              static_cast<std::int64_t>(half)}},
            "chips"}})));
  struct Case {
    const char* member;  // as the browser lists it, reached by these searches
    std::vector<std::vector<KeyCode>> keys;
    const Bytes& bytes;
    const char* database;
  };
  const Case cases[] = {
      {"games.zip#set/GAME.SMC",
       {On("games", KeyEnter), On("set", KeyEnter), On("GAME", KeyFunction(3))},
       Headered,
       "Headered Game"},
      {"games.zip#../../x.sfc",
       {On("games", KeyEnter), On("x.s", KeyFunction(3))},
       HiRom,
       "Two Chip Game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // The oracle: the window on a file holding those bytes, under the member's name.
    test::ToolkitFixture file;
    ASSERT_TRUE(mkimage::WriteFile("oracle", c.bytes));
    DatabaseSet fileDbs(DatabaseOptions{false, {"list.xml"}});
    Screen expected;
    file.Console.OnWait = [&] {
      if (DetailsUp(Toolkit::TheScreen()) && file.Console.Pending() == 0) {
        expected = Toolkit::TheScreen();
        file.Console.Push('x');
      }
    };
    ASSERT_FALSE(ShowDetails(
        FileEntry{"oracle", AttrArchive, 0, static_cast<std::int64_t>(c.bytes.size()), 1},
        fileDbs));

    test::ToolkitFixture run;
    for (const auto& keys : c.keys)
      for (const KeyCode k : keys) run.Console.Push(k);
    DatabaseSet dbs(DatabaseOptions{false, {"list.xml"}});
    const DetailsRun r = RunToDetails(run.Console, dbs, {'x'});
    const std::string shown = DetailsRegion(r.window);
    EXPECT_NE(shown.find(std::string(c.member) + " Details"), std::string::npos) << shown;
    EXPECT_NE(shown.find("   File Name: " + std::string(c.member)), std::string::npos) << shown;
    EXPECT_NE(shown.find("    Database: " + std::string(c.database)), std::string::npos) << shown;
    EXPECT_NE(shown.find("verified"), std::string::npos) << shown;
    for (int row = 5; row <= 21; ++row)
      EXPECT_EQ(r.window.Text(9, 72, row), expected.Text(9, 72, row)) << row;
    EXPECT_EQ(r.run.exitCode, -1);  // closed by its key; the browser goes on
  }
}

// A member that cannot be read shows why in the window, and the browser, still inside the
// archive, takes keys again once the window is closed.
TEST_F(ArchiveBrowser, F3OnAMemberThatCannotBeReadShowsTheReasonAndTheBrowserGoesOn) {
  struct Case {
    const char* name;
    std::vector<std::vector<KeyCode>> keys;
    const char* reason;
  };
  const Case cases[] = {
      {"games.zip#BIG.SMC",
       {On("games", KeyEnter), On("BIG", KeyFunction(3))},
       "too large for a cartridge image"},
      {"locked.zip#GAME.SMC", {On("locked", KeyEnter), On("GAME", KeyFunction(3))}, "encrypted"},
      // The probe reads a few kilobytes of the member; its hashes need all of it.
      {"cut.zip#SECOND.MGD",
       {On("cut", KeyEnter), On("SECOND", KeyFunction(3))},
       "damaged archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ToolkitFixture run;
    for (const auto& keys : c.keys)
      for (const KeyCode k : keys) run.Console.Push(k);
    DatabaseSet none(DatabaseOptions{true, {}});
    const DetailsRun r = RunToDetails(run.Console, none, {'x', '/', '.', '.', KeyEnter, KeyF10});
    const std::string shown = DetailsRegion(r.window);
    EXPECT_NE(shown.find(std::string(c.name) + " Details"), std::string::npos) << shown;
    EXPECT_NE(r.window.Text(9, 72, 5).find(std::string("       Error: ") + c.reason),
              std::string::npos)
        << shown;
    EXPECT_EQ(r.run.exitCode, -1);
    EXPECT_EQ(CurrentFileEntry.Name, "..");
    EXPECT_NE(Caption(r.run.screen).find(".zip#"), std::string::npos) << r.run.screen.Dump();
  }
}

// Reading a large member shows its progress as a file's does, and Ctrl+C meanwhile ends the
// program.
TEST_F(ArchiveBrowser, F3OnALargeMemberShowsProgressAndCtrlCEnds) {
  ASSERT_TRUE(test::MakeArchive(
      "big.zip", ArchiveKind::Zip,
      {{.Path = "BIG.SFC", .Data = mkimage::ImageBytes(mkimage::ImageOfMbit(32, false))}}));
  for (const KeyCode k : On("big.zip", KeyEnter)) tk.Console.Push(k);
  for (const KeyCode k : On("BIG", KeyFunction(3))) tk.Console.Push(k);
  std::string progress;
  tk.Console.OnWait = [&] {
    const std::string row = Toolkit::TheScreen().Text(9, 72, 9);
    if (progress.empty() && row.find("Reading") != std::string::npos) {
      progress = row;
      tk.Console.Push(KeyCtrlC);
    }
  };
  DatabaseSet none(DatabaseOptions{true, {}});
  const ProgramEnd end = RunProgram(none);
  tk.Console.OnWait = nullptr;
  EXPECT_EQ(end.Code, 255);
  EXPECT_EQ(progress.substr(0, 18), "     Reading: 25% ");
}

}  // namespace
}  // namespace vornis
