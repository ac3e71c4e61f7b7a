#include "shell/details_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <span>
#include <string>
#include <vector>

#include "db/image_hashes.h"
#include "tests/support/dat_writer.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

FileEntry EntryFor(const std::string& name, std::int64_t size) {
  return FileEntry{name, AttrArchive, 0, size, 1};
}

// Opens the window and returns the screen as it stood while the window waited for its key. The
// key is typed once the window waits for it: keys typed while the image is read are dropped.
Screen DetailsScreen(test::ScriptedConsole& console, const FileEntry& entry, DatabaseSet& dbs) {
  Screen during;
  bool typed = false;
  console.OnWait = [&] {
    during = Toolkit::TheScreen();
    const Screen& now = Toolkit::TheScreen();
    const bool done = now.Text(9, 72, 9).find("SHA-1") != std::string::npos ||
                      now.Text(9, 72, 5).find("File Format") != std::string::npos;
    if (!typed && done) {
      typed = true;
      console.Push('x');
    }
  };
  EXPECT_FALSE(ShowDetails(entry, dbs));
  console.OnWait = nullptr;
  return during;
}

Hashes HashesOf(const mkimage::ImageRecipe& recipe, std::size_t header) {
  const std::vector<std::uint8_t> bytes = mkimage::ImageBytes(recipe);
  ImageHasher hasher;
  hasher.Feed(std::span(bytes).subspan(header));
  return hasher.Finish().Image;
}

DatabaseSet DatabasesAt(const std::string& path) {
  return DatabaseSet(DatabaseOptions{false, {path}});
}

TEST(DetailsWindow, TellsTheHashesAndTheMatchAndClosesOnAnyKey) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  const mkimage::ImageRecipe image = mkimage::RealImage(CartMapping::LoROM, 4, true);
  ASSERT_TRUE(mkimage::WriteImage("GAME.SMC", image));
  const Hashes h = HashesOf(image, 512);
  // A name too long for its row keeps its beginning and its end.
  const std::string name =
      "The Very Long Adventures of a Test Cartridge That Never Ends (Europe) (Rev 1)";
  ASSERT_TRUE(dir.AddFile(
      "list.xml", test::SoftwareListDat(
                      {{name, {{h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1), 0}}, "longtest"}})));
  ScreenWriter::FillWholeScreen(15, 0xB1);
  const Screen before = Toolkit::TheScreen();
  DatabaseSet dbs = DatabasesAt("list.xml");
  const Screen s = DetailsScreen(tk.Console, EntryFor("GAME.SMC", image.Size), dbs);
  const std::string sha1 = Sha1Text(h.Sha1);
  EXPECT_EQ(test::Region(s, 8, 3, 73, 23),
            "╓─[■]────────────────────GAME.SMC Details────────────────────────╖\n"
            "║   File Name: GAME.SMC                                          ║\n"
            "║     Mapping: LoROM                                             ║\n"
            "║   Header At: 0x0081C0                                          ║\n"
            "║    Checksum: F4E8 (complement 0B17), right                     ║\n"
            "║       CRC32: " +
                Crc32Text(h.Crc32) +
                "                                          ║\n"
                "║       SHA-1: " +
                sha1 +
                "          ║\n"
                "║       Chips: none                                              ║\n"
                "║ Ext. Header: none                                              ║\n"
                "║    Database: The Very Long Adventures…ver Ends (Europe) (Rev 1)║\n"
                "║        From: list.xml                                          ║\n"
                "║      Status: verified (size, CRC-32, SHA-1)                    ║\n"
                "║         Set: longtest                                          ║\n"
                "║   Publisher: Vornis Soft                                       ║\n"
                "║        Year: 1994                                              ║\n"
                "║        Slot: lorom                                             ║\n"
                "║      Copier: Super Magicom, header agrees                      ║\n"
                "║                                                                ║\n"
                "║                                                                ║\n"
                "║                  Press any key to continue                     ║\n"
                "╙────────────────────────────────────────────────────────────────╜\n");
  // The information window's colours.
  EXPECT_EQ(s.At(8, 3).Attr, 0x5E);
  EXPECT_EQ(s.At(20, 10).Attr, 0x5F);
  // Any key closed it, and the screen under it came back cell for cell.
  EXPECT_TRUE(test::SameScreen(before, Toolkit::TheScreen()));
  EXPECT_EQ(tk.Console.Pending(), 0u);
}

TEST(DetailsWindow, WhatIsNotAnImageAndWhatADatabaseCannotDo) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  ASSERT_TRUE(mkimage::WriteFile("NOTES.TXT", std::vector<std::uint8_t>(1000, 'a')));
  DatabaseSet none = DatabasesAt("missing.dat");
  Screen s = DetailsScreen(tk.Console, EntryFor("NOTES.TXT", 1000), none);
  EXPECT_EQ(test::Region(s, 9, 4, 72, 6),
            "   File Name: NOTES.TXT                                         \n"
            " File Format: Not an image                                      \n"
            "                                                                \n");
  EXPECT_FALSE(none.Loaded());  // nothing to match: the databases are not read

  // A hostile name from a database shows as glyphs, never as bytes the terminal would obey; a
  // database that could not be read is named.
  const mkimage::ImageRecipe image = mkimage::RealImage(CartMapping::HiROM, 4, false);
  ASSERT_TRUE(mkimage::WriteImage("GAME.SFC", image));
  const Hashes h = HashesOf(image, 0);
  ASSERT_TRUE(dir.AddFile(
      "evil.dat", test::ClrMameProDat({{"Evil\x1b]0;x\x07 Game",
                                        {{h.Size, Crc32Text(h.Crc32), std::nullopt, 0}}}})));
  ASSERT_TRUE(dir.AddFile("cut.dat", "game ( name \"A\" rom ( size 1"));
  DatabaseSet dbs(DatabaseOptions{false, {"cut.dat", "evil.dat"}});
  s = DetailsScreen(tk.Console, EntryFor("GAME.SFC", image.Size), dbs);
  EXPECT_EQ(test::Region(s, 9, 5, 72, 5),
            "     Mapping: HiROM                                             \n");
  EXPECT_EQ(test::Region(s, 9, 12, 72, 14),
            "    Database: Evil←]0;x• Game                                   \n"
            "        From: evil.dat                                          \n"
            "      Status: CRC-32 only                                       \n");
  EXPECT_EQ(test::Region(s, 9, 15, 72, 15),
            "    Not Read: cut.dat:1: the file ends…rom block begun at line 1\n");
}

// A file the probe takes for no image, of a size a database lists (a prototype of 945,507
// bytes), is hashed whole and matched below the design's "Not an image".
TEST(DetailsWindow, AFileThatIsNoImageIsStillIdentified) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  std::vector<std::uint8_t> odd(945'507);
  for (std::size_t i = 0; i < odd.size(); ++i) odd[i] = static_cast<std::uint8_t>(i * 13 + i / 509);
  ASSERT_TRUE(mkimage::WriteFile("PROTO.BIN", odd));
  ImageHasher hasher;
  hasher.Feed(odd);
  const Hashes h = hasher.Finish().Image;
  ASSERT_TRUE(dir.AddFile(
      "set.dat", test::LogiqxDat({{"Proto (Japan) (Proto)",
                                   {{h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1), 0}}}})));
  DatabaseSet dbs = DatabasesAt("set.dat");
  const Screen s = DetailsScreen(tk.Console, EntryFor("PROTO.BIN", h.Size), dbs);
  EXPECT_EQ(test::Region(s, 9, 5, 72, 10),
            " File Format: Not an image                                      \n"
            "       CRC32: " +
                Crc32Text(h.Crc32) +
                "                                          \n"
                "       SHA-1: " +
                Sha1Text(h.Sha1) +
                "          \n"
                "    Database: Proto (Japan) (Proto)                             \n"
                "        From: set.dat                                           \n"
                "      Status: verified                                          \n");
}

// The rows the databases give, for what the window reads: a headered image matched chip by
// chip (its parts counted from after the header), matched with its header, and no database.
TEST(DetailsWindow, TheDatabaseRowsOfAHeaderedImage) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  const mkimage::ImageRecipe image = mkimage::RealImage(CartMapping::LoROM, 4, true);
  ASSERT_TRUE(mkimage::WriteImage("GAME.SMC", image));
  const std::vector<std::uint8_t> bytes = mkimage::ImageBytes(image);
  const std::size_t half = (bytes.size() - 512) / 2;
  std::vector<test::DatRomText> chips;
  for (std::size_t i = 0; i < 2; ++i) {
    ImageHasher hasher;
    hasher.Feed(std::span(bytes).subspan(512 + i * half, half));
    const Hashes h = hasher.Finish().Image;
    chips.push_back(
        {h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1), static_cast<std::int64_t>(i * half)});
  }
  ImageHasher whole;
  whole.Feed(bytes);
  const Hashes w = whole.Finish().Image;
  ASSERT_TRUE(dir.AddFile("chips.xml", test::SoftwareListDat({{"Chips (USA)", chips, "chips"}})));
  ASSERT_TRUE(dir.AddFile(
      "whole.dat",
      test::LogiqxDat({{"Whole (USA)", {{w.Size, Crc32Text(w.Crc32), Sha1Text(w.Sha1)}}}})));
  const struct {
    const char* what;
    DatabaseOptions options;
    std::string database, status;  // the rows' texts; no status: no such row
  } cases[] = {
      {"chip by chip", {false, {"chips.xml"}}, "Chips (USA)", "verified (size, CRC-32, SHA-1)"},
      {"with its header",
       {false, {"whole.dat"}},
       "Whole (USA)",
       "verified (size, CRC-32, …), copier header included"},
      {"no database", {true, {}}, "none read", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseSet dbs(c.options);
    const Screen s = DetailsScreen(tk.Console, EntryFor("GAME.SMC", image.Size), dbs);
    const std::string all = s.Dump();
    EXPECT_NE(all.find("    Database: " + c.database), std::string::npos) << all;
    if (!c.status.empty())
      EXPECT_NE(all.find("      Status: " + c.status), std::string::npos) << all;
    else
      EXPECT_EQ(all.find("      Status: "), std::string::npos) << all;
  }
}

// A large image read whole: the share read so far goes once the rows are there.
TEST(DetailsWindow, NoProgressIsLeftOnceTheImageIsRead) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  const mkimage::ImageRecipe image = mkimage::ImageOfMbit(32, false);
  ASSERT_TRUE(mkimage::WriteImage("BIG.SFC", image));
  bool shown = false;
  DatabaseSet none(DatabaseOptions{true, {}});
  Screen during;
  bool typed = false;
  tk.Console.OnWait = [&] {
    const Screen& now = Toolkit::TheScreen();
    shown = shown || now.Dump().find("Reading: ") != std::string::npos;
    if (!typed && now.Text(9, 72, 9).find("SHA-1") != std::string::npos) {
      during = now;
      typed = true;
      tk.Console.Push('x');
    }
  };
  // Nor is 100% ever shown: by then the read is over and its rows come in the same frame.
  bool whole = false;
  tk.Console.OnPresent = [&] {
    whole = whole || tk.Console.Presented().Dump().find("Reading: 100%") != std::string::npos;
  };
  EXPECT_FALSE(ShowDetails(EntryFor("BIG.SFC", image.Size), none));
  tk.Console.OnPresent = nullptr;
  ASSERT_TRUE(shown);
  ASSERT_TRUE(typed);
  EXPECT_FALSE(whole);
  EXPECT_EQ(during.Dump().find("Reading"), std::string::npos) << during.Dump();
}

// Ctrl+C while a large image is read ends the program; the share read so far shows meanwhile.
TEST(DetailsWindow, ProgressWhileReadingAndCtrlCEnds) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  const mkimage::ImageRecipe image = mkimage::ImageOfMbit(32, false);
  ASSERT_TRUE(mkimage::WriteImage("BIG.SFC", image));
  std::string progress;
  tk.Console.OnWait = [&] {
    const std::string row = Toolkit::TheScreen().Text(9, 72, 9);
    if (progress.empty() && row.find("Reading") != std::string::npos) {
      progress = row;
      tk.Console.Push(KeyCtrlC);
    }
  };
  DatabaseSet none(DatabaseOptions{true, {}});
  const std::optional<ProgramEnd> end = ShowDetails(EntryFor("BIG.SFC", image.Size), none);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->Code, 255);
  EXPECT_EQ(progress.substr(0, 18), "     Reading: 25% ");
}

// A read that fails part way shows its error alone: the share read so far goes. Before,
// "Reading: 25%" stayed beside the error.
TEST(DetailsWindow, AReadThatFailsPartWayLeavesNoProgressBesideTheError) {
  test::TempDir dir;
  test::ToolkitFixture tk;
  const mkimage::ImageRecipe image = mkimage::ImageOfMbit(32, false);
  ASSERT_TRUE(mkimage::WriteImage("BIG.SFC", image));
  bool cut = false;
  Screen failed;
  tk.Console.OnWait = [&] {
    const Screen& now = Toolkit::TheScreen();
    if (!cut && now.Text(9, 72, 9).find("Reading") != std::string::npos) {
      cut = true;
      ASSERT_EQ(::truncate("BIG.SFC", image.Size / 2), 0);
    } else if (cut && now.Text(0, 79, 5).find("Error") != std::string::npos) {
      failed = now;
      tk.Console.Push('x');
    }
  };
  DatabaseSet none(DatabaseOptions{true, {}});
  EXPECT_FALSE(ShowDetails(EntryFor("BIG.SFC", image.Size), none));
  ASSERT_TRUE(cut);
  EXPECT_NE(failed.Text(0, 79, 5).find("changed while it was read"), std::string::npos)
      << failed.Dump();
  EXPECT_EQ(failed.Text(9, 72, 9).find("Reading"), std::string::npos) << failed.Dump();
}

}  // namespace
}  // namespace vornis
