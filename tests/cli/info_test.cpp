// `vornis info`, through the real program: the window's own rows, the JSON record, the errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cart/checksum.h"
#include "shell/info_window.h"
#include "tests/cli/program_output.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

using mkimage::ImageRecipe;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The interior rows of the information window on name that hold text, as the user reads them.
std::vector<std::string> WindowRows(const std::string& name, std::int64_t size) {
  test::ToolkitFixture tk;
  Screen during;
  tk.Console.OnWait = [&] { during = Toolkit::TheScreen(); };
  tk.Console.Push('x');
  ShowInfo(FileEntry{name, AttrArchive, 0, size, 1});
  std::vector<std::string> rows;
  for (int r = 11; r <= 19; ++r)
    if (std::string row = Trimmed(during.Text(26, 64, r)); !row.empty()) rows.push_back(row);
  return rows;
}

ImageRecipe Recipe(std::int64_t size, bool header, std::uint8_t type, std::uint8_t rom,
                   std::uint8_t ram, std::string name = "SUPER GAME") {
  ImageRecipe r;
  r.Size = size;
  r.CopierHeader = header;
  r.RomType = type;
  r.RomSizeCode = rom;
  r.RamSizeCode = ram;
  r.MakerHigh = 0x01;
  r.MakerLow = 0x08;
  r.Version = 3;
  r.Name = std::move(name);
  return r;
}

TEST(CliInfo, TextIsTheWindowsRowsThenWhatLiesBeyondThem) {
  struct Case {
    const char* what;
    ImageRecipe recipe;
  };
  const Case cases[] = {
      {"headered, with RAM", Recipe(1048576 + 512, true, 1, 10, 3)},
      {"headerless, ROM only: no RAM line", Recipe(1048576, false, 0, 10, 3)},
      {"split: the mark at its column", Recipe(1048576 + 512, true, 2, 11, 3)},
      {"unknown type", Recipe(1048576, false, 7, 10, 5)},
      {"a name of code page 437 bytes", Recipe(1048576, false, 0, 10, 0, "CAF\x82 \x01\xB1\xDB")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    ASSERT_TRUE(mkimage::WriteImage("GAME.SMC", c.recipe));
    const std::vector<std::string> window = WindowRows("GAME.SMC", c.recipe.Size);
    const test::ProgramOutput run = test::RunVornis({"info", "GAME.SMC"}, dir.Path());
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::vector<std::string> printed = Lines(run.Out);
    ASSERT_GE(printed.size(), window.size() + 4) << run.Out;
    const auto split = printed.begin() + static_cast<std::ptrdiff_t>(window.size());
    EXPECT_EQ(std::vector<std::string>(printed.begin(), split), window);
    // Beyond the window: where the header is and the image's CRC, in the window's manner.
    const std::vector<std::string> beyond(split, printed.end());
    EXPECT_EQ(beyond[0], "     Mapping: LoROM");
    EXPECT_EQ(beyond[1],
              c.recipe.CopierHeader ? "   Header At: 0x0081C0" : "   Header At: 0x007FC0");
  }
}

TEST(CliInfo, NotAnImageShowsTheWindowsThreeRowsAndFails) {
  test::TempDir dir;
  ASSERT_TRUE(mkimage::WriteFile("NOTES.TXT", std::vector<std::uint8_t>(1000, 'a')));
  const std::vector<std::string> window = WindowRows("NOTES.TXT", 1000);
  const test::ProgramOutput run = test::RunVornis({"info", "NOTES.TXT"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(Lines(run.Out), window);
  EXPECT_EQ(window.size(), 3u);
  EXPECT_EQ(run.Err, "vornis: NOTES.TXT: not a cartridge image\n");
}

std::uint32_t Crc32Of(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  return static_cast<std::uint32_t>(
      ::crc32(::crc32(0L, Z_NULL, 0), bytes.data() + from, static_cast<uInt>(bytes.size() - from)));
}

std::string Hex8(std::uint32_t v) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(v));
  return text;
}

TEST(CliInfo, JsonHoldsOneRecordPerFileInOrder) {
  test::TempDir dir;
  ImageRecipe lorom = Recipe(1048576 + 512, true, 2, 10, 3, "LOROM GAME  \xB1");
  lorom.MakerHigh = 0x00;
  lorom.MakerLow = 0xA4;
  lorom.Layout = mkimage::CartLayout{};
  lorom = mkimage::WithTrueChecksum(lorom);
  const ImageRecipe hirom = mkimage::RealImage(CartMapping::HiROM, 8, false);
  ASSERT_TRUE(dir.AddImage("LOROM.SMC", lorom));
  ASSERT_TRUE(dir.AddImage("HIROM.SFC", hirom));
  ASSERT_TRUE(dir.AddFile("NOTES.TXT", std::string(1000, 'a')));
  // The HiROM image with one byte of its data changed: the stored checksum is wrong now.
  std::vector<std::uint8_t> changed = mkimage::ImageBytes(hirom);
  changed[0x20000] ^= 0x01;
  ASSERT_TRUE(mkimage::WriteFile("CHANGED.SFC", changed));
  ASSERT_EQ(::mkdir("empty", 0755), 0);

  const test::ProgramOutput run = test::RunVornis(
      {"info", "--json", "LOROM.SMC", "HIROM.SFC", "NOTES.TXT", "CHANGED.SFC"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "vornis: NOTES.TXT: not a cartridge image\n");
  const nlohmann::json all = nlohmann::json::parse(run.Out);
  ASSERT_TRUE(all.is_array());
  ASSERT_EQ(all.size(), 4u);
  // Written record by record, the text is the whole array's as one dump would lay it out.
  EXPECT_EQ(run.Out, nlohmann::ordered_json::parse(run.Out).dump(2) + "\n");
  EXPECT_EQ(test::RunVornis({"info", "--json", "-r", "."}, (dir.Path() / "empty").string()).Out,
            "[]\n");

  const std::vector<std::uint8_t> loBytes = mkimage::ImageBytes(lorom);
  const nlohmann::json& a = all[0];
  EXPECT_EQ(a["file"], "LOROM.SMC");
  EXPECT_EQ(a["size"], 1048576 + 512);
  EXPECT_EQ(a["image"], true);
  EXPECT_EQ(a["format"], "Super Magicom");
  EXPECT_EQ(a["layout"], "smc");
  EXPECT_EQ(a["copier_header"], true);
  // The header speaks JIS X 0201; the window's name follows it, the title trims the blanks.
  EXPECT_EQ(a["rom_name"], "LOROM GAME  \uFF71");
  EXPECT_EQ(a["title"], "LOROM GAME  \uFF71");
  EXPECT_EQ(all[1]["title"], "VORNIS TEST CART");
  EXPECT_EQ(a["version"], 3);
  EXPECT_EQ(a["maker_id"], 0xA4);
  EXPECT_EQ(a["maker"], "Konami");
  EXPECT_EQ(a["rom_size_mbit"], 8);
  EXPECT_EQ(a["split"], false);
  EXPECT_EQ(a["rom_type"], 2);
  EXPECT_EQ(a["rom_type_name"], "ROM & Battery RAM");
  EXPECT_EQ(a["ram_size_kbit"], 64);
  EXPECT_EQ(a["mapping"], "LoROM");
  EXPECT_EQ(a["header_offset"], 512 + 0x7FC0);
  EXPECT_EQ(a["map_mode"], 0x20);
  EXPECT_EQ(a["region"], 0x00);
  EXPECT_EQ(a["licensee"], 0xA4);
  const std::vector<std::uint8_t> loImage(loBytes.begin() + 512, loBytes.end());
  EXPECT_EQ(a["checksum_computed"], CartChecksum(loImage));
  EXPECT_EQ(a["checksum"], a["checksum_computed"]);
  EXPECT_EQ(a["complement"], 0xFFFF ^ a["checksum"].get<int>());
  EXPECT_EQ(a["checksum_valid"], true);
  EXPECT_EQ(a["crc32"], Hex8(Crc32Of(loBytes, 512)));

  const std::vector<std::uint8_t> hiBytes = mkimage::ImageBytes(hirom);
  const nlohmann::json& b = all[1];
  EXPECT_EQ(b["format"], "MGD/Binary");
  EXPECT_EQ(b["layout"], "headerless");
  EXPECT_EQ(b["copier_header"], false);
  EXPECT_EQ(b["mapping"], "HiROM");
  EXPECT_EQ(b["header_offset"], 0xFFC0);
  EXPECT_EQ(b["map_mode"], 0x21);
  EXPECT_EQ(b["rom_size_mbit"], 8);
  EXPECT_TRUE(b["ram_size_kbit"].is_null());
  EXPECT_EQ(b["checksum_computed"], CartChecksum(hiBytes));
  EXPECT_EQ(b["checksum_valid"], true);
  EXPECT_EQ(b["crc32"], Hex8(Crc32Of(hiBytes, 0)));

  EXPECT_EQ(all[2], nlohmann::json::parse(R"({"file": "NOTES.TXT", "size": 1000, "image": false,
      "format": "Not an image", "layout": null, "copier_header": false})"));

  const nlohmann::json& d = all[3];
  EXPECT_EQ(d["checksum"], b["checksum"]);
  EXPECT_EQ(d["checksum_computed"], CartChecksum(changed));
  EXPECT_EQ(d["checksum_valid"], false);
}

// Sizes between powers of two behind a copier header: the sum leaves the copier header out and
// mirrors the part above the largest power, as the fixture builder reckons it on its own. A
// right checksum with a wrong complement is no valid pair.
TEST(CliInfo, ChecksumOfHeaderedImagesBetweenPowersOfTwo) {
  test::TempDir dir;
  struct Case {
    const char* file;
    CartMapping mapping;
    int mbit;
    bool wrongComplement;
  } cases[] = {
      {"TWELVE.SMC", CartMapping::LoROM, 12, false},
      {"TWENTYFOUR.SMC", CartMapping::HiROM, 24, false},
      {"FORTYEIGHT.SMC", CartMapping::ExHiROM, 48, false},
      {"HALFPAIR.SMC", CartMapping::LoROM, 12, true},
  };
  std::vector<std::string> args = {"info", "--json"};
  for (const Case& c : cases) {
    ImageRecipe r = mkimage::RealImage(c.mapping, c.mbit, true);
    if (c.wrongComplement) {
      // Its bytes swapped: the image sums the same, so the checksum stays right.
      const std::uint16_t pair = r.Layout->Complement;
      r.Layout->Complement = static_cast<std::uint16_t>(pair >> 8 | pair << 8);
      ASSERT_NE(r.Layout->Complement, pair);
    }
    ASSERT_TRUE(dir.AddImage(c.file, r));
    args.push_back(c.file);
  }
  const test::ProgramOutput run = test::RunVornis(args, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const nlohmann::json all = nlohmann::json::parse(run.Out);
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].file);
    EXPECT_EQ(all[i]["copier_header"], true);
    EXPECT_EQ(all[i]["checksum_computed"], all[i]["checksum"]);
    EXPECT_EQ(all[i]["checksum_valid"], !cases[i].wrongComplement);
  }
}

TEST(CliInfo, ChipsRegionSpeedAndMakerFollowTheWindowAndTheJson) {
  test::TempDir dir;
  // A FastROM SuperFX cartridge for the USA with a katakana title and an extended header.
  ImageRecipe ext = Recipe(1048576, false, 0x15, 10, 5, "\xBD\xB0\xCA\xDF\xB0 FX");
  ext.Layout = mkimage::CartLayout{};
  ext.Layout->MapMode = 0x30;
  ext.MakerLow = 0x33;
  ext.ExtendedHeader = mkimage::ExtendedHeaderOf("01", "ARWE", 5);
  ASSERT_TRUE(dir.AddImage("EXT.SFC", mkimage::WithTrueChecksum(ext)));
  // The design's plain image: an old licensee code and no chip.
  ASSERT_TRUE(dir.AddImage("OLD.SMC", Recipe(1048576 + 512, true, 0, 10, 0)));

  const std::vector<std::string> window = WindowRows("EXT.SFC", ext.Size);
  EXPECT_EQ(window[3], "    ROM Name: \uFF7D\uFF70\uFF8A\uFF9F\uFF70 FX");
  // No database: the CRC-32 is followed by the SHA-1 alone.
  const test::ProgramOutput run =
      test::RunVornis({"info", "--no-dat", "EXT.SFC", "OLD.SMC"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const std::vector<std::string> out = Lines(run.Out);
  const auto crc = std::find_if(
      out.begin(), out.end(), [](const std::string& l) { return l.starts_with("       CRC32:"); });
  ASSERT_NE(crc, out.end());
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 9),
            std::vector<std::string>(window.begin(), window.begin() + 9));
  EXPECT_TRUE(crc[1].starts_with("       SHA-1: "));
  const std::vector<std::string> extLines(crc + 2, crc + 11);
  EXPECT_EQ(extLines, (std::vector<std::string>{
                          "       Chips: SuperFX", "      Memory: RAM, battery",
                          "      Region: USA (01)", "       Video: NTSC", "       Speed: FastROM",
                          "  Maker Code: 01", "   Game Code: ARWE", "Expansion RAM: 256Kbit",
                          "    Licensee: Nintendo R&D1 (01)"}));
  const auto oldCrc = std::find_if(
      crc + 1, out.end(), [](const std::string& l) { return l.starts_with("       CRC32:"); });
  ASSERT_NE(oldCrc, out.end());
  EXPECT_EQ(std::vector<std::string>(oldCrc + 2, out.end()),
            (std::vector<std::string>{"       Chips: none", "      Memory: none",
                                      "      Region: USA (01)", "       Video: NTSC",
                                      "       Speed: SlowROM", "    Licensee: Capcom (08)"}));

  const test::ProgramOutput json =
      test::RunVornis({"info", "--json", "EXT.SFC", "OLD.SMC"}, dir.Path());
  const nlohmann::json all = nlohmann::json::parse(json.Out);
  const nlohmann::json& e = all[0];
  EXPECT_EQ(e["rom_name"], "\uFF7D\uFF70\uFF8A\uFF9F\uFF70 FX");
  EXPECT_EQ(e["chips"], nlohmann::json::array({"SuperFX"}));
  EXPECT_EQ(e["has_ram"], true);
  EXPECT_EQ(e["has_battery"], true);
  EXPECT_EQ(e["has_rtc"], false);
  EXPECT_EQ(e["region_name"], "USA");
  EXPECT_EQ(e["video"], "NTSC");
  EXPECT_EQ(e["fast_rom"], true);
  EXPECT_EQ(e["maker_code"], "01");
  EXPECT_EQ(e["game_code"], "ARWE");
  EXPECT_EQ(e["expansion_ram_kbit"], 256);
  EXPECT_EQ(e["licensee_name"], "Nintendo R&D1");
  const nlohmann::json& o = all[1];
  EXPECT_EQ(o["chips"], nlohmann::json::array());
  EXPECT_EQ(o["fast_rom"], false);
  EXPECT_TRUE(o["maker_code"].is_null());
  EXPECT_TRUE(o["game_code"].is_null());
  EXPECT_EQ(o["licensee_name"], "Capcom");
}

TEST(CliInfo, FilesThatCannotBeReadAreNamedAndTheBatchGoesOn) {
  test::TempDir dir;
  ASSERT_TRUE(mkimage::WriteImage("GOOD.SMC", mkimage::ImageOfMbit(8, true)));
  ASSERT_TRUE(mkimage::WriteImage("BAD\x1b]0;owned\x07.SMC", mkimage::ImageOfMbit(8, true)));
  ASSERT_EQ(::mkdir("FOLDER", 0755), 0);

  const test::ProgramOutput run = test::RunVornis(
      {"info", "MISSING.SMC", "GONE\x1b[2J", "FOLDER", "BAD\x1b]0;owned\x07.SMC", "GOOD.SMC"},
      dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err,
            "vornis: MISSING.SMC: No such file or directory\n"
            "vornis: GONE\\x1b[2J: No such file or directory\n"
            "vornis: FOLDER: is a folder (use -r)\n");
  // Both images described, a blank line between them; the hostile name shown, not obeyed.
  const std::vector<std::string> out = Lines(run.Out);
  EXPECT_EQ(out[0], "   File Name: BAD\\x1b]0;owned\\x07.SMC");
  EXPECT_EQ(std::count(out.begin(), out.end(), ""), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), "   File Name: GOOD.SMC"), 1);
  EXPECT_EQ(run.Out.find('\x1b'), std::string::npos);

  const test::ProgramOutput json = test::RunVornis({"info", "--json", "MISSING.SMC"}, dir.Path());
  EXPECT_EQ(json.ExitCode, 1);
  const nlohmann::json missing = nlohmann::json::parse(json.Out)[0];
  EXPECT_EQ(missing["error"], "No such file or directory");
  EXPECT_TRUE(missing["size"].is_null()) << missing;
}

TEST(CliInfo, ControlsInANameAreEscapedInTextAndInJson) {
  test::TempDir dir;
  // DEL, C1 NEL and CSI, the line and paragraph separators, a right-to-left override and mark.
  // A backslash is escaped too, so an escape in the output always stands for a byte; a name
  // that is not UTF-8 keeps its valid parts in JSON, the rest replaced.
  const struct {
    std::string Raw;
    std::string Text;
    std::string Json = {};  // the JSON string's text, when not Raw
  } names[] = {
      {"A\x7f.SMC", "A\\x7f.SMC"},
      {"B\xc2\x85.SMC", "B\\xc2\\x85.SMC"},
      {"C\xc2\x9b"
       "2J.SMC",
       "C\\xc2\\x9b2J.SMC"},
      {"D\xe2\x80\xa8.SMC", "D\\xe2\\x80\\xa8.SMC"},
      {"E\xe2\x80\xa9.SMC", "E\\xe2\\x80\\xa9.SMC"},
      {"F\xe2\x80\xae.SMC", "F\\xe2\\x80\\xae.SMC"},
      {"G\xe2\x80\x8f.SMC", "G\\xe2\\x80\\x8f.SMC"},
      {"H\\.SMC", "H\\x5c.SMC"},
      {"I\xff\xc3.SMC", "I\\xff\\xc3.SMC", "I\uFFFD\uFFFD.SMC"},
  };
  std::vector<std::string> args = {"info"};
  for (const auto& n : names) {
    ASSERT_TRUE(mkimage::WriteImage(n.Raw, mkimage::ImageOfMbit(8, true)));
    args.push_back(n.Raw);
  }
  const test::ProgramOutput text = test::RunVornis(args, dir.Path());
  EXPECT_EQ(text.ExitCode, 0);
  const std::vector<std::string> lines = Lines(text.Out);
  for (const auto& n : names)
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   File Name: " + n.Text), 1) << n.Text;

  args.insert(args.begin() + 1, "--json");
  const test::ProgramOutput json = test::RunVornis(args, dir.Path());
  EXPECT_EQ(json.ExitCode, 0);
  for (const char* raw : {"\x7f", "\xc2\x85", "\xc2\x9b", "\xe2\x80\xa8", "\xe2\x80\xa9",
                          "\xe2\x80\xae", "\xe2\x80\x8f"})
    EXPECT_EQ(json.Out.find(raw), std::string::npos) << testing::PrintToString(raw);
  EXPECT_NE(json.Out.find("A\\u007f.SMC"), std::string::npos) << json.Out;
  const nlohmann::json all = nlohmann::json::parse(json.Out);
  ASSERT_EQ(all.size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(all[i]["file"], names[i].Json.empty() ? names[i].Raw : names[i].Json);
}

}  // namespace
}  // namespace vornis
