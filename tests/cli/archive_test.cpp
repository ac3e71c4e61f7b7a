// `info` and `convert` on archives, through the real program: members as files, copies beside
// the archive byte for byte, and every member that cannot be read told by name while the rest go
// on.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/program_output.h"
#include "tests/support/archive_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::ArchiveItem;
using test::ArchiveKind;
using test::Bytes;
using test::ReadBytes;
using test::RunVornis;

const Bytes Headered = mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 2, true));
const Bytes HiRom = mkimage::ImageBytes(mkimage::RealImage(CartMapping::HiROM, 4, false));

std::string Text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// The members every test archive holds, with the paths that must never lead a copy anywhere.
std::vector<ArchiveItem> GameMembers() {
  return {{.Path = "set/GAME.SMC", .Data = Headered},
          {.Path = "../../x.sfc", .Data = HiRom},
          {.Path = "/abs.sfc", .Data = HiRom},
          {.Path = "notes.txt", .Data = Bytes{'h', 'i', '\n'}}};
}

nlohmann::json Json(const std::string& text) {
  return nlohmann::json::parse(text, nullptr, false);
}

TEST(CliArchive, InfoReportsEveryMemberAsTheSameBytesWouldBeReportedAsAFile) {
  for (const ArchiveKind kind : {ArchiveKind::Zip, ArchiveKind::SevenZip, ArchiveKind::TarGz}) {
    test::TempDir dir;
    ASSERT_TRUE(test::MakeArchive(dir / "games", kind, GameMembers()));
    ASSERT_TRUE(dir.AddFile("GAME.SMC", Text(Headered)));
    ASSERT_TRUE(dir.AddFile("x.sfc", Text(HiRom)));
    const test::ProgramOutput run = RunVornis({"info", "--json", "games"}, dir.Path());
    // The text member is no image, beside images: reported, but no failure.
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const nlohmann::json all = Json(run.Out);
    ASSERT_TRUE(all.is_array()) << run.Out;
    ASSERT_EQ(all.size(), 4u);
    const char* names[] = {"games#set/GAME.SMC", "games#../../x.sfc", "games#/abs.sfc",
                           "games#notes.txt"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(all[i]["file"], names[i]);
    EXPECT_EQ(all[3]["image"], false);
    EXPECT_EQ(all[3]["size"], 3);

    // Every fact, hashes included, is the plain file's.
    const nlohmann::json files =
        Json(RunVornis({"info", "--json", "GAME.SMC", "x.sfc"}, dir.Path()).Out);
    for (std::size_t i = 0; i < 2; ++i) {
      nlohmann::json member = all[i];
      nlohmann::json file = files[i];
      member.erase("file");
      file.erase("file");
      EXPECT_EQ(member, file) << names[i];
    }

    // One member by its name; the text form names it the same way.
    const test::ProgramOutput one = RunVornis({"info", "games#../../x.sfc"}, dir.Path());
    EXPECT_EQ(one.ExitCode, 0) << one.Err;
    const test::ProgramOutput plain = RunVornis({"info", "x.sfc"}, dir.Path());
    std::string expected = plain.Out;
    expected.replace(expected.find("x.sfc"), 5, "games#../../x.sfc");
    EXPECT_EQ(one.Out, expected);
  }
}

// A file the size of an image is told from an archive by the bytes the one pass over it reads
// anyway: a zip behind an image (its end record near the end) is the archive, bytes that only
// look like an end record, cut by the pass's reads, leave it the image.
TEST(CliArchive, TheArchiveBehindAnImageIsFoundInThePassThatHashesIt) {
  test::TempDir dir;
  ASSERT_TRUE(test::MakeArchive(dir / "plain.zip", ArchiveKind::ZipStored, GameMembers()));
  const Bytes zip = ReadBytes(dir / "plain.zip");
  // As much of an image in front as makes the whole whole 512-byte units, as images are.
  std::size_t front = 0x8000 + 512;
  front += (512 - (front + zip.size()) % 512) % 512;
  Bytes behind(Headered.begin(), Headered.begin() + static_cast<std::ptrdiff_t>(front));
  behind.insert(behind.end(), zip.begin(), zip.end());
  ASSERT_EQ(behind.size() % 512, 0u);
  ASSERT_TRUE(dir.AddFile("behind.smc", Text(behind)));

  Bytes looksLike = Headered;  // 256 KiB + 512: the last 128 KiB are looked at
  ASSERT_EQ(looksLike.size(), 262656u);
  const std::size_t seam = 3 * 65536 - 2;  // the record cut by the third read's end
  const char record[] = {'P', 'K', 5, 6};
  std::copy(record, record + 4, looksLike.begin() + static_cast<std::ptrdiff_t>(seam));
  ASSERT_TRUE(dir.AddFile("looks.smc", Text(looksLike)));

  const test::ProgramOutput run =
      RunVornis({"info", "--json", "behind.smc", "looks.smc"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const nlohmann::json all = Json(run.Out);
  ASSERT_TRUE(all.is_array()) << run.Out;
  ASSERT_EQ(all.size(), 5u) << run.Out;
  const char* names[] = {"behind.smc#set/GAME.SMC", "behind.smc#../../x.sfc", "behind.smc#/abs.sfc",
                         "behind.smc#notes.txt", "looks.smc"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(all[i]["file"], names[i]);
  EXPECT_EQ(
      all[0]["crc32"],
      Json(RunVornis({"info", "--json", "plain.zip#set/GAME.SMC"}, dir.Path()).Out)[0]["crc32"]);
  EXPECT_EQ(all[4]["image"], true);
  EXPECT_EQ(all[4]["size"], 262656);
}

// A file that is no image is told from what the first read brought and, when that is not the
// whole file, from the rest read for the end record: an archive behind other bytes is found
// wherever its end record falls, one whose signature starts the file is read whatever its
// name, and bytes that are neither stay a plain file that is not an image.
TEST(CliArchive, AFileThatIsNoImageIsAnArchiveOnlyByItsOwnBytes) {
  test::TempDir dir;
  std::mt19937 random(28);
  const auto noise = [&](std::size_t size) {
    Bytes b(size);
    for (auto& c : b) c = static_cast<unsigned char>(random());
    b[0] = b[1] = 0x11;  // no signature by chance
    return b;
  };
  const auto behind = [&](std::size_t front, ArchiveKind kind) {
    EXPECT_TRUE(test::MakeArchive(dir / "z", kind, {{.Path = "GAME.SMC", .Data = Headered}}));
    Bytes file = noise(front);
    const Bytes zip = ReadBytes(dir / "z");
    file.insert(file.end(), zip.begin(), zip.end());
    return file;
  };
  const Bytes near = behind(3001, ArchiveKind::Zip);
  ASSERT_LT(near.size(), 65536u) << "the end record must lie in the first read";
  const Bytes far = behind(100001, ArchiveKind::ZipStored);
  ASSERT_GT(far.size(), 65536u + 131072u) << "the end record must lie past the first read";
  ASSERT_TRUE(dir.AddFile("near.bin", Text(near)));
  ASSERT_TRUE(dir.AddFile("far.bin", Text(far)));
  ASSERT_TRUE(test::MakeArchive(dir / "game.smc", ArchiveKind::Gzip,
                                {{.Path = "GAME.SMC", .Data = Headered}}));
  ASSERT_TRUE(test::MakeArchive(dir / "game.sfc", ArchiveKind::SevenZip,
                                {{.Path = "GAME.SMC", .Data = Headered}}));
  ASSERT_TRUE(dir.AddFile("plain.bin", Text(noise(200003))));
  ASSERT_TRUE(dir.AddFile("GAME.SMC", Text(Headered)));

  const std::string crc =
      Json(RunVornis({"info", "--json", "GAME.SMC"}, dir.Path()).Out)[0]["crc32"];
  const test::ProgramOutput run = RunVornis(
      {"info", "--json", "near.bin", "far.bin", "game.smc", "game.sfc", "plain.bin"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1) << run.Err;  // the plain file is no image
  EXPECT_EQ(run.Err, "vornis: plain.bin: not a cartridge image\n");
  const nlohmann::json all = Json(run.Out);
  ASSERT_TRUE(all.is_array()) << run.Out;
  ASSERT_EQ(all.size(), 5u) << run.Out;
  const struct {
    const char* File;
    bool Image;
  } want[] = {{"near.bin#GAME.SMC", true},
              {"far.bin#GAME.SMC", true},
              {"game.smc#data", true},
              {"game.sfc#GAME.SMC", true},
              {"plain.bin", false}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(all[i]["file"], want[i].File) << i;
    EXPECT_EQ(all[i]["image"], want[i].Image) << want[i].File;
    if (want[i].Image) {
      EXPECT_EQ(all[i]["crc32"], crc) << want[i].File;
    }
  }
  EXPECT_EQ(all[4]["size"], 200003);
}

TEST(CliArchive, ConvertWritesEachImageMemberBesideTheArchiveUnderItsBaseName) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddDir("deep"));
  ASSERT_TRUE(dir.AddDir("deep/down"));
  ASSERT_TRUE(test::MakeArchive(dir / "deep/down/games.zip", ArchiveKind::Zip, GameMembers()));
  ASSERT_TRUE(dir.AddFile("GAME.SMC", Text(Headered)));
  ASSERT_TRUE(dir.AddFile("x.sfc", Text(HiRom)));
  // The same copies made from the plain files are the oracle.
  ASSERT_EQ(RunVornis({"convert", "--to", "mgd", "GAME.SMC"}, dir.Path()).ExitCode, 0);
  ASSERT_EQ(RunVornis({"convert", "--to", "smc", "x.sfc"}, dir.Path()).ExitCode, 0);

  const test::ProgramOutput run =
      RunVornis({"convert", "--to", "smc", "deep/down/games.zip"}, dir.Path());
  // The member already in the layout asked for is passed over, not refused.
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "2 converted, 1 already in that layout, 0 failed\n");
  EXPECT_EQ(ReadBytes(dir / "deep/down/x.smc"), ReadBytes(dir / "x.smc"));
  EXPECT_EQ(ReadBytes(dir / "deep/down/abs.smc"), ReadBytes(dir / "x.smc"));
  // Nothing above the archive's folder, nothing at the root.
  EXPECT_FALSE(dir.Exists("deep/x.smc"));
  EXPECT_EQ(test::Entries(),
            (std::vector<std::string>{"GAME.MGD", "GAME.SMC", "deep", "x.sfc", "x.smc"}));

  // One member, by name, into --output-dir.
  ASSERT_TRUE(dir.AddDir("out"));
  const test::ProgramOutput one = RunVornis(
      {"convert", "--to", "mgd", "-o", "out", "deep/down/games.zip#set/GAME.SMC"}, dir.Path());
  EXPECT_EQ(one.ExitCode, 0) << one.Err;
  EXPECT_EQ(ReadBytes(dir / "out/GAME.MGD"), ReadBytes(dir / "GAME.MGD"));
}

// A member whose base name no file may have (rename's rule: controls, format characters, a
// leading "." or "-") gives no copy, and is named escaped with the reason; the others are
// copied. Before, files named with ESC, BEL, a line feed or a bidi control were written.
TEST(CliArchive, AMemberWhoseNameNoFileMayHaveGivesNoCopy) {
  test::TempDir dir;
  const struct {
    const char* Member;
    const char* Shown;
    const char* Why;
  } cases[] = {
      {"\x1b]0;owned\x07.sfc", "\\x1b]0;owned\\x07.sfc", "it holds a control character"},
      {"two\nlines.sfc", "two\\x0alines.sfc", "it holds a control character"},
      {"evil\xe2\x80\xae"
       "cfs.sfc",
       "evil\\xe2\\x80\\xaecfs.sfc", "it holds a control character"},
      {"zero\xe2\x80\x8bwidth.sfc", "zero\\xe2\\x80\\x8bwidth.sfc",
       "it holds an invisible format or separator character"},
      {"set/.hidden.sfc", "set/.hidden.sfc", "it begins with \".\", which would hide the file"},
      {"-rf.sfc", "-rf.sfc", "it begins with \"-\", which commands take for an option"},
  };
  std::vector<ArchiveItem> members{{.Path = "good.sfc", .Data = HiRom}};
  std::string expected;
  for (const auto& c : cases) {
    members.push_back({.Path = c.Member, .Data = HiRom});
    expected += std::string("vornis: names.zip#") + c.Shown +
                ": its name cannot name a copy: " + c.Why + "; nothing written\n";
  }
  ASSERT_TRUE(test::MakeArchive(dir / "names.zip", ArchiveKind::Zip, members));
  const test::ProgramOutput run = RunVornis({"convert", "--to", "smc", "names.zip"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "names.zip#good.sfc -> good.smc\n");
  EXPECT_EQ(run.Err, expected + "1 converted, 0 already in that layout, 6 failed\n");
  EXPECT_EQ(test::Entries(), (std::vector<std::string>{"good.smc", "names.zip"}));
}

// A 7z as its own program writes it by default keeps every member in one solid block: each
// one is reported with the plain file's facts and converted into the plain file's copy, from
// one pass over the archive. Before, every member after the first was "damaged".
TEST(CliArchive, ASolidSevenZipFromItsOwnProgramGivesEveryMember) {
  if (std::system("command -v 7zz >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "7zz (Debian package 7zip) is not installed";
  test::TempDir dir;
  std::vector<std::string> names;
  std::string files;
  for (int i = 0; i < 8; ++i) {
    mkimage::ImageRecipe r =
        mkimage::RealImage(i % 2 ? CartMapping::HiROM : CartMapping::LoROM, 1 + i % 4, i % 3 == 0);
    r.Name = "GAME " + std::to_string(i);
    names.push_back("g" + std::to_string(i) + (r.CopierHeader ? ".smc" : ".sfc"));
    ASSERT_TRUE(dir.AddImage(names.back(), r));
    files += " " + names.back();
  }
  ASSERT_EQ(
      std::system(
          ("cd " + dir.Path().string() + " && 7zz a -bd solid.7z" + files + " >/dev/null").c_str()),
      0);
  std::vector<std::string> args = {"info", "--json"};
  args.insert(args.end(), names.begin(), names.end());
  const nlohmann::json plain = Json(RunVornis(args, dir.Path()).Out);
  const test::ProgramOutput run = RunVornis({"info", "--json", "solid.7z"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const nlohmann::json members = Json(run.Out);
  ASSERT_TRUE(members.is_array()) << run.Out;
  ASSERT_EQ(members.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    nlohmann::json member = members[i], file = plain[i];
    EXPECT_EQ(member["file"], "solid.7z#" + names[i]);
    member.erase("file");
    file.erase("file");
    EXPECT_EQ(member, file) << names[i];
  }

  ASSERT_TRUE(dir.AddDir("out"));
  ASSERT_TRUE(dir.AddDir("plain"));
  std::vector<std::string> convert = {"convert", "--to", "smc", "-o", "plain"};
  convert.insert(convert.end(), names.begin(), names.end());
  // The headered images are refused as files and as members alike.
  const test::ProgramOutput fromFiles = RunVornis(convert, dir.Path());
  const test::ProgramOutput copies =
      RunVornis({"convert", "--to", "smc", "-o", "out", "solid.7z"}, dir.Path());
  EXPECT_EQ(copies.ExitCode, fromFiles.ExitCode) << copies.Err;
  std::size_t made = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "plain")) {
    const std::string copy = e.path().filename().string();
    EXPECT_EQ(ReadBytes(dir / ("out/" + copy)), ReadBytes(e.path().string())) << copy;
    ++made;
  }
  EXPECT_EQ(made, 5u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "out"), {}), 5);
}

// A member named in UTF-8 (a zip's flagged name, 7z's UTF-16, a pax path record) is reported,
// opened and copied by that name as a file of that name is, and is printed escaped as file names
// are. Before, libarchive gave such members no name at all.
TEST(CliArchive, AMemberNamedInUtf8IsReportedAndCopiedByThatName) {
  const std::string base = "\xe3\x83\x9e\xe3\x83\xaa\xe3\x82\xaa";  // three katakana
  const std::string member = "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0/" + base + ".sfc";
  const std::string reversed = "Pok\xc3\xa9mon\xe2\x80\xae.smc";  // with a bidirectional control
  const std::vector<ArchiveItem> items = {{.Path = reversed, .Data = Headered},
                                          {.Path = member, .Data = HiRom}};
  for (const ArchiveKind kind : {ArchiveKind::Zip, ArchiveKind::SevenZip, ArchiveKind::TarGz}) {
    test::TempDir dir;
    ASSERT_TRUE(test::MakeArchive(dir / "games", kind, items, {}, test::NameText::AsUtf8));
    ASSERT_TRUE(dir.AddDir("plain"));
    ASSERT_TRUE(dir.AddFile("plain/" + base + ".sfc", Text(HiRom)));
    ASSERT_TRUE(dir.AddFile("plain/" + reversed, Text(Headered)));

    const test::ProgramOutput one = RunVornis({"info", "games#" + member}, dir.Path());
    EXPECT_EQ(one.ExitCode, 0) << one.Err;
    std::string expected = RunVornis({"info", "plain/" + base + ".sfc"}, dir.Path()).Out;
    expected.replace(expected.find("plain/"), 6 + base.size() + 4, "games#" + member);
    EXPECT_EQ(one.Out, expected);

    const test::ProgramOutput all = RunVornis({"info", "games"}, dir.Path());
    EXPECT_EQ(all.ExitCode, 0) << all.Err;
    EXPECT_NE(all.Out.find("games#" + member), std::string::npos) << all.Out;
    EXPECT_NE(all.Out.find("games#Pok\xc3\xa9mon\\xe2\\x80\\xae.smc"), std::string::npos);
    EXPECT_EQ(all.Out.find("\xe2\x80\xae"), std::string::npos);
    EXPECT_EQ(RunVornis({"info", "plain/" + reversed}, dir.Path()).Out.find("\xe2\x80\xae"),
              std::string::npos);

    const test::ProgramOutput copy =
        RunVornis({"convert", "--to", "smc", "games#" + member}, dir.Path());
    EXPECT_EQ(copy.ExitCode, 0) << copy.Err;
    EXPECT_EQ(copy.Out, "games#" + member + " -> " + base + ".smc\n");
    ASSERT_EQ(RunVornis({"convert", "--to", "smc", "plain/" + base + ".sfc"}, dir.Path()).ExitCode,
              0);
    EXPECT_EQ(ReadBytes(dir / (base + ".smc")), ReadBytes(dir / ("plain/" + base + ".smc")));
  }
}

// A zip member whose headers state fewer bytes than its data holds (the CRC-32 that of the
// whole) gives no copy: the member must end where it says and its CRC-32 agree before the
// copy is named. Before, convert wrote the stated size and said it was done.
TEST(CliArchive, AMemberThatHoldsMoreThanItsHeadersSayGivesNoCopy) {
  test::TempDir dir;
  const Bytes whole = mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 1, false));
  const Bytes half(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  const auto crcOf = [](const Bytes& b) {
    return static_cast<std::uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size())));
  };
  const struct {
    const char* name;
    std::uint16_t method;
    std::uint32_t crc;  // what the headers state beside half the size
  } cases[] = {{"deflated.zip", 8, crcOf(whole)},
               {"stored-crc.zip", 0, crcOf(whole)},
               {"deflated-crc.zip", 8, crcOf(half) ^ 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ZipEntryPlan e;
    e.Name = "GAME.SFC";
    e.Method = c.method;
    e.Data = c.method == 8 ? whole : half;
    e.Crc = c.crc;
    e.LocalSize = e.CentralSize = static_cast<std::uint32_t>(half.size());
    test::ZipPlan plan;
    plan.Entries = {e};
    const Bytes zip = test::MakeZip(plan);
    ASSERT_TRUE(dir.AddFile(c.name, Text(zip)));
    const test::ProgramOutput run = RunVornis({"convert", "--to", "smc", c.name}, dir.Path());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(std::string(c.name) + "#GAME.SFC: "), std::string::npos) << run.Err;
    EXPECT_FALSE(dir.Exists("GAME.smc"));
    EXPECT_FALSE(dir.Exists("GAME.SMC"));
    EXPECT_EQ(test::Entries().size(), static_cast<std::size_t>(&c - cases + 1)) << run.Out;
    const test::ProgramOutput info = RunVornis({"info", c.name}, dir.Path());
    EXPECT_EQ(info.ExitCode, 1);
    EXPECT_NE(info.Err.find(std::string(c.name) + "#GAME.SFC: "), std::string::npos) << info.Err;
  }
}

TEST(CliArchive, WhatCannotBeReadIsNamedWithItsMemberAndTheBatchGoesOn) {
  test::TempDir dir;
  // 2 GiB of zeros in a few megabytes, beside a real image: refused from its stated size.
  ASSERT_TRUE(test::MakeArchive(dir / "bomb.zip", ArchiveKind::Zip,
                                {{.Path = "ZEROS.SMC", .Data = {}, .Zeros = std::int64_t{2} << 30},
                                 {.Path = "GAME.SMC", .Data = Headered}}));
  ASSERT_TRUE(test::MakeArchive(dir / "locked.zip", ArchiveKind::Zip,
                                {{.Path = "GAME.SMC", .Data = Headered}}, "secret"));
  ASSERT_TRUE(
      test::MakeArchive(dir / "good.zip", ArchiveKind::ZipStored,
                        {{.Path = "A.SMC", .Data = Headered}, {.Path = "B.MGD", .Data = HiRom}}));
  const Bytes good = ReadBytes(dir / "good.zip");
  ASSERT_TRUE(dir.AddFile(
      "cut.zip",
      Text(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 3 / 4)))));
  ASSERT_TRUE(test::MakeArchive(dir / "notes.zip", ArchiveKind::Zip,
                                {{.Path = "README", .Data = Bytes{'h', 'i'}}}));
  ASSERT_TRUE(test::MakeArchive(dir / "odd.zip", ArchiveKind::Zip,
                                {{.Path = "\x1b]0;owned\x07.smc", .Data = Headered}}));

  const test::ProgramOutput run = RunVornis(
      {"info", "--json", "bomb.zip", "locked.zip", "cut.zip", "notes.zip", "good.zip", "odd.zip"},
      dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  const nlohmann::json all = Json(run.Out);
  ASSERT_TRUE(all.is_array()) << run.Out;
  std::vector<std::string> files;
  for (const auto& j : all) files.push_back(j["file"]);
  EXPECT_EQ(files, (std::vector<std::string>{
                       "bomb.zip#ZEROS.SMC", "bomb.zip#GAME.SMC", "locked.zip#GAME.SMC",
                       "cut.zip#A.SMC", "cut.zip#B.MGD", "cut.zip", "notes.zip", "good.zip#A.SMC",
                       "good.zip#B.MGD", "odd.zip#\x1b]0;owned\x07.smc"}));
  EXPECT_EQ(all[0]["size"], std::int64_t{2} << 30);
  EXPECT_EQ(all[0]["error"], "too large for a cartridge image");
  EXPECT_EQ(all[1]["image"], true);
  EXPECT_EQ(all[2]["error"], "encrypted");
  EXPECT_EQ(all[3]["image"], true);
  // The cut archive: what it held before the cut, the member the cut reaches, and the archive.
  EXPECT_EQ(all[4]["image"], false);
  EXPECT_TRUE(all[5]["error"].get<std::string>().starts_with("damaged archive")) << all[5];
  EXPECT_EQ(all[6]["format"], "Not an image");
  EXPECT_EQ(all[7]["image"], true);
  EXPECT_EQ(all[9]["image"], true);
  EXPECT_NE(run.Err.find("vornis: bomb.zip#ZEROS.SMC: too large for a cartridge image\n"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("vornis: locked.zip#GAME.SMC: encrypted\n"), std::string::npos);
  EXPECT_NE(run.Err.find("vornis: cut.zip#B.MGD: damaged archive"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("vornis: notes.zip: not a cartridge image\n"), std::string::npos);
  // No byte of a member's name acts on the terminal.
  EXPECT_EQ(run.Err.find('\x1b'), std::string::npos);

  const test::ProgramOutput text = RunVornis({"info", "odd.zip"}, dir.Path());
  EXPECT_NE(text.Out.find("odd.zip#\\x1b]0;owned\\x07.smc"), std::string::npos) << text.Out;
  EXPECT_EQ(text.Out.find('\x1b'), std::string::npos);

  // The same in a conversion: a good archive's members are written whatever came before. (Its
  // members' names are not the cut archive's: a second copy of one name would be refused.)
  ASSERT_TRUE(
      test::MakeArchive(dir / "intact.zip", ArchiveKind::ZipStored,
                        {{.Path = "C.SMC", .Data = Headered}, {.Path = "D.MGD", .Data = HiRom}}));
  const test::ProgramOutput convert = RunVornis(
      {"convert", "--to", "rom", "bomb.zip", "locked.zip", "cut.zip", "intact.zip"}, dir.Path());
  EXPECT_EQ(convert.ExitCode, 1);
  EXPECT_TRUE(dir.Exists("A.ROM"));   // before the cut
  EXPECT_FALSE(dir.Exists("B.ROM"));  // what the cut reaches
  EXPECT_TRUE(dir.Exists("C.ROM"));
  EXPECT_TRUE(dir.Exists("D.ROM"));
  EXPECT_TRUE(dir.Exists("GAME.ROM"));  // from the bomb's second member
}

TEST(CliArchive, ACopyNeverReplacesTheArchiveItIsReadFrom) {
  test::TempDir dir;
  // A zip whose own name is the name the copy would take.
  ASSERT_TRUE(test::MakeArchive(dir / "GAME.MGD", ArchiveKind::Zip,
                                {{.Path = "GAME.SMC", .Data = Headered}}));
  const Bytes archive = ReadBytes(dir / "GAME.MGD");
  const test::ProgramOutput run =
      RunVornis({"convert", "--force", "--to", "mgd", "GAME.MGD"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(
      run.Err,
      "vornis: GAME.MGD#GAME.SMC: the copy GAME.MGD would be the file itself; nothing written\n");
  EXPECT_EQ(ReadBytes(dir / "GAME.MGD"), archive);
}

// Members' copies take part in the batch's plan like files' copies: a copy that would replace
// another input of the batch (a file or an archive), or that another file or member of the
// batch also makes, is refused before the first copy, naming the other. Before, the second
// member of a base name replaced the first one's copy with --force, a member's copy replaced a
// plain input, and without --force the second was told only at its turn that the name exists.
TEST(CliArchive, MembersCopiesCannotReplaceInputsNorEachOther) {
  const Bytes hiRom8 = mkimage::ImageBytes(mkimage::RealImage(CartMapping::HiROM, 8, false));
  const Bytes headered4 = mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 4, true));
  struct Archive {
    std::string Name;
    std::vector<ArchiveItem> Items;
  };
  // A copy that must be written, and the image it is made of: a Super Magicom copy holds the
  // image after a header of its own, the others the image without its header.
  struct Copy {
    std::string Name;
    Bytes From;
    bool HeaderAdded;
  };
  const struct {
    const char* What;
    std::vector<Archive> Archives;
    std::vector<std::pair<std::string, Bytes>> Files;
    std::vector<std::string> Args;
    std::string Out, Err;
    std::vector<Copy> Written;
  } cases[] = {
      {"two members of one base name",
       {{"a.zip", {{.Path = "x.sfc", .Data = HiRom}, {.Path = "sub/x.sfc", .Data = hiRom8}}}},
       {},
       {"--to", "smc", "--force", "a.zip"},
       "a.zip#x.sfc -> x.smc\n",
       "vornis: a.zip#sub/x.sfc: the copy x.smc is also the copy of a.zip#x.sfc; nothing "
       "written\n1 converted, 0 already in that layout, 1 failed\n",
       {{"x.smc", HiRom, true}}},
      {"a member onto a plain file of the batch, named another way",
       {{"g.zip", {{.Path = "G.MGD", .Data = HiRom}}}},
       {{"G.SMC", Headered}},
       {"--to", "smc", "--force", "g.zip", "./G.SMC"},
       "",
       "vornis: g.zip#G.MGD: the copy G.SMC would replace ./G.SMC, another file of this batch; "
       "nothing written\n"
       "0 converted, 1 already in that layout, 1 failed\n",
       {}},
      {"a plain file, then a member of its base name",
       {{"b.zip", {{.Path = "x.sfc", .Data = hiRom8}}}},
       {{"x.sfc", HiRom}},
       {"--to", "smc", "--force", "x.sfc", "b.zip"},
       "x.sfc -> x.smc\n",
       "vornis: b.zip#x.sfc: the copy x.smc is also the copy of x.sfc; nothing written\n"
       "1 converted, 0 already in that layout, 1 failed\n",
       {{"x.smc", HiRom, true}}},
      {"a member, then a plain file of its base name",
       {{"b.zip", {{.Path = "x.sfc", .Data = hiRom8}}}},
       {{"x.sfc", HiRom}},
       {"--to", "smc", "--force", "b.zip", "x.sfc"},
       "b.zip#x.sfc -> x.smc\n",
       "vornis: x.sfc: the copy x.smc is also the copy of b.zip#x.sfc; nothing written\n"
       "1 converted, 0 already in that layout, 1 failed\n",
       {{"x.smc", hiRom8, true}}},
      {"a member onto another archive of the batch",
       {{"c.zip", {{.Path = "GAME.SMC", .Data = Headered}}},
        {"GAME.MGD", {{.Path = "GAME.SMC", .Data = headered4}}}},
       {},
       {"--to", "mgd", "--force", "c.zip", "GAME.MGD"},
       "",
       "vornis: c.zip#GAME.SMC: the copy GAME.MGD would replace GAME.MGD, another file of this "
       "batch; nothing written\n"
       "vornis: GAME.MGD#GAME.SMC: the copy GAME.MGD would be the file itself; nothing "
       "written\n0 converted, 0 already in that layout, 2 failed\n",
       {}},
      {"a member named and an archive, into --output-dir, without --force",
       {{"a.zip", {{.Path = "GAME.SMC", .Data = Headered}}},
        {"b.zip", {{.Path = "set/GAME.SMC", .Data = headered4}}}},
       {},
       {"--to", "mgd", "-o", "out", "a.zip#GAME.SMC", "b.zip"},
       "a.zip#GAME.SMC -> out/GAME.MGD\n",
       "vornis: b.zip#set/GAME.SMC: the copy out/GAME.MGD is also the copy of a.zip#GAME.SMC; "
       "nothing written\n1 converted, 0 already in that layout, 1 failed\n",
       {{"out/GAME.MGD", Headered, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    test::TempDir dir;
    ASSERT_TRUE(dir.AddDir("out"));
    for (const Archive& a : c.Archives)
      ASSERT_TRUE(test::MakeArchive(dir / a.Name, ArchiveKind::Zip, a.Items));
    for (const auto& [name, bytes] : c.Files) ASSERT_TRUE(dir.AddFile(name, Text(bytes)));
    const auto before = test::Contents();

    std::vector<std::string> args{"convert"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const test::ProgramOutput run = RunVornis(args, dir.Path());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, c.Err);
    // Every file of the batch as it was, and only the copies told of beside them.
    auto after = test::Contents();
    for (const Copy& w : c.Written) {
      SCOPED_TRACE(w.Name);
      const Bytes copy = ReadBytes(dir / w.Name);
      const std::size_t header = w.HeaderAdded ? 512 : 0, cut = w.HeaderAdded ? 0 : 512;
      EXPECT_EQ(copy.size() + cut, w.From.size() + header);
      EXPECT_TRUE(copy.size() + cut == w.From.size() + header &&
                  std::equal(copy.begin() + static_cast<std::ptrdiff_t>(header), copy.end(),
                             w.From.begin() + static_cast<std::ptrdiff_t>(cut)));
      after.erase(w.Name);
    }
    EXPECT_EQ(after, before);
    std::vector<std::string> inOut, toldOut;
    for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
      inOut.push_back(e.path().filename().string());
    for (const Copy& w : c.Written)
      if (w.Name.starts_with("out/")) toldOut.push_back(w.Name.substr(4));
    EXPECT_EQ(inOut, toldOut);
  }
}

}  // namespace
}  // namespace vornis
