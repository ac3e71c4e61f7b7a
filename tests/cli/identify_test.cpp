// Saying which game an image is, through the real program: `info` with databases, `rename`,
// where the databases come from, and what a hostile or broken database cannot do.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "db/image_hashes.h"
#include "tests/cli/program_output.h"
#include "tests/support/archive_maker.h"
#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis {
namespace {

using test::DatRomText;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line of out that starts with label, or "" when none does.
std::string LineOf(const std::string& out, const std::string& label) {
  for (const std::string& line : Lines(out))
    if (line.starts_with(label)) return line;
  return {};
}

// A small image, headered or not, and its hashes without the copier header.
struct Made {
  mkimage::ImageRecipe Recipe;
  Hashes Image;
};

Made MakeImage(const std::string& name, bool header, std::uint8_t version = 0) {
  Made m{mkimage::RealImage(CartMapping::LoROM, 4, header), {}};
  m.Recipe.Version = version;
  m.Recipe = mkimage::WithTrueChecksum(m.Recipe);
  EXPECT_TRUE(mkimage::WriteImage(name, m.Recipe));
  const std::vector<std::uint8_t> bytes = mkimage::ImageBytes(m.Recipe);
  ImageHasher hasher;
  hasher.Feed(std::span(bytes).subspan(header ? 512 : 0));
  m.Image = hasher.Finish().Image;
  return m;
}

DatRomText RomOf(const Hashes& h, bool sha1 = true) {
  return DatRomText{h.Size, Crc32Text(h.Crc32),
                    sha1 ? std::optional(Sha1Text(h.Sha1)) : std::nullopt};
}

TEST(CliIdentify, InfoTellsTheHashesAndTheMatch) {
  test::TempDir dir;
  const Made plain = MakeImage("PLAIN.SFC", false, 1);
  const Made headered = MakeImage("COPIER.SMC", true, 2);
  const Made unknown = MakeImage("UNKNOWN.SFC", false, 3);
  ASSERT_TRUE(dir.AddFile("games.dat", test::ClrMameProDat({{"Copier Game (Europe)",
                                                             {RomOf(headered.Image, false)}}})));
  ASSERT_TRUE(dir.AddFile(
      "list.xml", test::SoftwareListDat({{"Plain Game (USA)", {RomOf(plain.Image)}, "plaing"}})));

  const test::ProgramOutput text = test::RunVornis(
      {"info", "--dat", "games.dat", "--dat", "list.xml", "PLAIN.SFC", "COPIER.SMC", "UNKNOWN.SFC"},
      dir.Path());
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Err, "");
  // After the CRC-32: the SHA-1 of the image without its copier header, then the match.
  const std::vector<std::string> lines = Lines(text.Out);
  std::vector<std::string> tail;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with("       CRC32: "))
      tail.insert(tail.end(), lines.begin() + static_cast<std::ptrdiff_t>(i),
                  lines.begin() + static_cast<std::ptrdiff_t>(std::min(i + 3, lines.size())));
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "       CRC32: " + Crc32Text(plain.Image.Crc32),
                      "       SHA-1: " + Sha1Text(plain.Image.Sha1),
                      "    Database: Plain Game (USA)",
                      "       CRC32: " + Crc32Text(headered.Image.Crc32),
                      "       SHA-1: " + Sha1Text(headered.Image.Sha1),
                      "    Database: Copier Game (Europe) (CRC-32 only)",
                      "       CRC32: " + Crc32Text(unknown.Image.Crc32),
                      "       SHA-1: " + Sha1Text(unknown.Image.Sha1),
                      "    Database: not found",
                  }));

  const test::ProgramOutput json =
      test::RunVornis({"info", "--json", "--dat", "list.xml", "--dat", "games.dat", "PLAIN.SFC",
                       "COPIER.SMC", "UNKNOWN.SFC"},
                      dir.Path());
  EXPECT_EQ(json.ExitCode, 0) << json.Err;
  const nlohmann::json all = nlohmann::json::parse(json.Out);
  EXPECT_EQ(all[0]["sha1"], Sha1Text(plain.Image.Sha1));
  EXPECT_EQ(all[0]["match"], nlohmann::json::parse(R"j({"name": "Plain Game (USA)",
      "database": "list.xml", "status": "verified", "set": "plaing",
      "publisher": "Vornis Soft", "year": "1994", "slot": "lorom", "matches": 1})j"));
  EXPECT_EQ(all[1]["match"], nlohmann::json::parse(R"j({"name": "Copier Game (Europe)",
      "database": "games.dat", "status": "crc32", "matches": 1})j"));
  EXPECT_TRUE(all[2]["match"].is_null());

  // --no-dat: the hashes still, no Database line.
  const test::ProgramOutput none = test::RunVornis({"info", "--no-dat", "PLAIN.SFC"}, dir.Path());
  EXPECT_EQ(none.ExitCode, 0);
  EXPECT_NE(LineOf(none.Out, "       SHA-1: "), "");
  EXPECT_EQ(LineOf(none.Out, "    Database: "), "");
  EXPECT_EQ(test::RunVornis({"info", "--no-dat", "--dat", "x", "PLAIN.SFC"}, dir.Path()).ExitCode,
            2);
}

// A list that gives the image chip by chip, each with its SHA-1, against a file with a copier
// header: each chip is read after the header, and the match is verified.
TEST(CliIdentify, TheChipsOfAHeaderedImageAreReadAfterTheHeader) {
  test::TempDir dir;
  const Made made = MakeImage("GAME.SMC", true, 1);
  const std::vector<std::uint8_t> bytes = mkimage::ImageBytes(made.Recipe);
  const std::span<const std::uint8_t> image = std::span(bytes).subspan(512);
  const std::size_t half = image.size() / 2;
  std::vector<DatRomText> chips;
  for (std::size_t i = 0; i < 2; ++i) {
    ImageHasher hasher;
    hasher.Feed(image.subspan(i * half, half));
    chips.push_back(RomOf(hasher.Finish().Image));
    chips.back().Offset = static_cast<std::int64_t>(i * half);
  }
  ASSERT_TRUE(dir.AddFile("list.xml", test::SoftwareListDat({{"Chips (USA)", chips, "chips"}})));
  // In a zip too, where the chips' SHA-1s are taken from the member read again, once their
  // CRC-32s agree, rather than in a second SHA-1 of every member.
  ASSERT_TRUE(test::MakeArchive(dir / "game.zip", test::ArchiveKind::Zip, {{"GAME.SMC", bytes}}));
  const test::ProgramOutput run =
      test::RunVornis({"info", "--json", "--dat", "list.xml", "GAME.SMC", "game.zip"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const nlohmann::json all = nlohmann::json::parse(run.Out);
  for (const std::size_t i : {0u, 1u}) {
    ASSERT_TRUE(all[i]["match"].is_object()) << run.Out;
    EXPECT_EQ(all[i]["match"]["name"], "Chips (USA)");
    EXPECT_EQ(all[i]["match"]["status"], "verified");
  }
}

TEST(CliIdentify, ABrokenDatabaseIsNamedWithItsLineAndTheRestGoOn) {
  test::TempDir dir;
  const Made a = MakeImage("A.SFC", false, 1);
  const Made b = MakeImage("B.SFC", false, 2);
  ASSERT_TRUE(dir.AddFile("good.dat", test::LogiqxDat({{"Game A", {RomOf(a.Image)}}})));
  std::string cut = test::ClrMameProDat({{"Game B", {RomOf(b.Image)}}});
  cut.resize(cut.find("sha1"));
  ASSERT_TRUE(dir.AddFile("cut.dat", cut));
  ASSERT_TRUE(dir.AddDir("dats"));
  ASSERT_TRUE(dir.AddFile("dats/notes.txt", "not a database\n"));

  const test::ProgramOutput run =
      test::RunVornis({"info", "--dat", "cut.dat", "--dat", "good.dat", "--dat", "dats", "--dat",
                       "gone.dat", "A.SFC", "B.SFC"},
                      dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err,
            "vornis: cut.dat:9: the file ends inside the rom block begun at line 9\n"
            "vornis: dats/notes.txt: not a database (Logiqx XML, ClrMamePro text or a MAME "
            "software list)\n"
            "vornis: gone.dat: No such file or directory\n");
  EXPECT_EQ(LineOf(run.Out, "    Database: "), "    Database: Game A");
  EXPECT_NE(run.Out.find("    Database: not found"), std::string::npos);  // B: its DAT is cut
}

// A DAT as it is downloaded, zipped, with one bad entry: the bad entry named, the rest used,
// exit 0; a bad dump says so, never "verified"; a clone names its parent.
TEST(CliIdentify, AZippedDatWithABadEntryStillMatches) {
  test::TempDir dir;
  const Made a = MakeImage("A.SFC", false, 1);
  const Made b = MakeImage("B.SFC", false, 2);
  std::string dat = test::LogiqxDat(
      {{"Broken", {RomOf(a.Image)}}, {"Game A", {RomOf(a.Image)}}, {"Game B", {RomOf(b.Image)}}});
  const auto change = [&dat](const std::string& from, const std::string& to) {
    dat.replace(dat.find(from), from.size(), to);
  };
  change("size=\"" + std::to_string(a.Image.Size), "size=\"-5");
  change("<game name=\"Game B\"", "<game name=\"Game B\" cloneof=\"Game A\"");
  change("Game B.sfc\"", "Game B.sfc\" status=\"baddump\"");
  ASSERT_TRUE(test::MakeArchive(dir / "nointro.zip", test::ArchiveKind::Zip,
                                {{"nointro.dat", test::Bytes(dat.begin(), dat.end())}}));

  const test::ProgramOutput text =
      test::RunVornis({"info", "--dat", "nointro.zip", "A.SFC", "B.SFC"}, dir.Path());
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Err,
            "vornis: nointro.zip#nointro.dat:7: not a size: -5; the entry is passed over\n");
  EXPECT_EQ(LineOf(text.Out, "    Database: "), "    Database: Game A");
  EXPECT_NE(text.Out.find("    Database: Game B (bad dump) (clone of Game A)"), std::string::npos)
      << text.Out;
  const test::ProgramOutput json =
      test::RunVornis({"info", "--json", "--dat", "nointro.zip", "B.SFC"}, dir.Path());
  const nlohmann::json match = nlohmann::json::parse(json.Out)[0]["match"];
  EXPECT_EQ(match["status"], "baddump");
  EXPECT_EQ(match["parent"], "Game A");
  EXPECT_EQ(match["database"], "nointro.zip#nointro.dat");
}

// A file the probe refuses (a prototype of 945,507 bytes) is hashed and told all the same, and
// an image with chip firmware appended matches its entry without it, in a file and in a zip.
TEST(CliIdentify, AnyFileAndAnImageWithFirmwareAppended) {
  test::TempDir dir;
  std::vector<std::uint8_t> odd(945'507);
  for (std::size_t i = 0; i < odd.size(); ++i) odd[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  ASSERT_TRUE(mkimage::WriteFile(dir / "proto.bin", odd));
  const Made a = MakeImage("A.SFC", false, 1);
  std::vector<std::uint8_t> withDsp = mkimage::ImageBytes(a.Recipe);
  withDsp.resize(withDsp.size() + 0x2000, 0x5A);
  ASSERT_TRUE(mkimage::WriteFile(dir / "dsp.sfc", withDsp));
  ASSERT_TRUE(test::MakeArchive(dir / "dsp.zip", test::ArchiveKind::Zip, {{"dsp.sfc", withDsp}}));
  ImageHasher hasher;
  hasher.Feed(odd);
  const Hashes proto = hasher.Finish().Image;
  ASSERT_TRUE(dir.AddFile("set.dat", test::LogiqxDat({{"Proto (Japan) (Proto)", {RomOf(proto)}},
                                                      {"Game A (USA)", {RomOf(a.Image)}}})));

  const test::ProgramOutput run =
      test::RunVornis({"info", "--dat", "set.dat", "proto.bin", "dsp.sfc", "dsp.zip"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_NE(run.Out.find("       SHA-1: " + Sha1Text(proto.Sha1) +
                         "\n    Database: Proto (Japan) (Proto)\n"),
            std::string::npos)
      << run.Out;
  const std::string appended =
      "    Database: Game A (USA) (without the DSP firmware appended to it)\n";
  const std::size_t first = run.Out.find(appended);
  ASSERT_NE(first, std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find(appended, first + 1), std::string::npos) << "the zip member";
  const nlohmann::json json = nlohmann::json::parse(
      test::RunVornis({"info", "--json", "--dat", "set.dat", "proto.bin", "dsp.sfc"}, dir.Path())
          .Out);
  EXPECT_EQ(json[0]["image"], false);
  EXPECT_EQ(json[0]["match"]["name"], "Proto (Japan) (Proto)");
  EXPECT_EQ(json[0]["match"]["status"], "verified");
  EXPECT_EQ(json[1]["match"]["appended"], "DSP");
  EXPECT_EQ(json[1]["match"]["appended_size"], 0x2000);
  EXPECT_EQ(json[1]["match"]["status"], "verified");
  // Without an entry it could be, a file that is no image is still refused, unhashed.
  const test::ProgramOutput none =
      test::RunVornis({"info", "--json", "--no-dat", "proto.bin"}, dir.Path());
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_FALSE(nlohmann::json::parse(none.Out)[0].contains("sha1"));
}

// A file shorter than a cartridge header's fields is hashed whole like any other, not taken
// for one that changed while it was read.
TEST(CliIdentify, AFileShorterThanAHeaderIsIdentifiedWhole) {
  test::TempDir dir;
  const std::vector<std::uint8_t> tiny = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_TRUE(mkimage::WriteFile(dir / "tiny.bin", tiny));
  ImageHasher hasher;
  hasher.Feed(tiny);
  const Hashes h = hasher.Finish().Image;
  ASSERT_TRUE(dir.AddFile("set.dat", test::LogiqxDat({{"Tiny (World)", {RomOf(h)}}})));
  const test::ProgramOutput run =
      test::RunVornis({"info", "--json", "--dat", "set.dat", "tiny.bin"}, dir.Path());
  EXPECT_EQ(run.Err, "");
  const nlohmann::json json = nlohmann::json::parse(run.Out);
  EXPECT_EQ(json[0]["match"]["name"], "Tiny (World)");
  EXPECT_EQ(json[0]["sha1"], Sha1Text(h.Sha1));
}

// Names from a database are outside input: shown escaped, never a path, JSON valid whatever
// they hold.
TEST(CliIdentify, AHostileDatabaseNameNeverActsNorBecomesAPath) {
  test::TempDir dir;
  struct Case {
    std::string name;     // in the DAT
    std::string shown;    // on the Database line
    std::string refusal;  // what rename says
  };
  const Case cases[] = {
      {"Title\x1b]0;owned\x07 (USA)", "Title\\x1b]0;owned\\x07 (USA)",
       "it holds a control character"},
      {"../../escaped", "../../escaped", "it holds a \"/\""},
      {"..", "..", "it is \".\" or \"..\""},
      {"sub/dir", "sub/dir", "it holds a \"/\""},
      {"Bidi \xE2\x80\xAE"
       "cfs.exe",
       "Bidi \\xe2\\x80\\xaecfs.exe", "it holds a control character"},
      // Names that would hide the file, pass for an option, or hold what shows as nothing.
      {".Hidden (USA)", ".Hidden (USA)", "it begins with \".\", which would hide the file"},
      {"-rf (USA)", "-rf (USA)", "it begins with \"-\", which commands take for an option"},
      {"Two\xE2\x80\xA8Lines", "Two\\xe2\\x80\\xa8Lines",
       "it holds an invisible format or separator character"},
      {"Zero\xE2\x80\x8BWidth", "Zero\\xe2\\x80\\x8bWidth",
       "it holds an invisible format or separator character"},
      {"Soft\xC2\xADHyphen", "Soft\\xc2\\xadHyphen",
       "it holds an invisible format or separator character"},
  };
  int version = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const Made m = MakeImage("GAME.SFC", false, static_cast<std::uint8_t>(++version));
    ASSERT_TRUE(dir.AddFile("evil.dat", test::ClrMameProDat({{c.name, {RomOf(m.Image)}}})));
    const std::vector<std::string> before = test::Entries();

    const test::ProgramOutput info =
        test::RunVornis({"info", "--dat", "evil.dat", "GAME.SFC"}, dir.Path());
    EXPECT_EQ(LineOf(info.Out, "    Database: "), "    Database: " + c.shown);
    EXPECT_EQ(info.Out.find('\x1b'), std::string::npos);
    EXPECT_EQ(info.Out.find('\x07'), std::string::npos);
    const test::ProgramOutput json =
        test::RunVornis({"info", "--json", "--dat", "evil.dat", "GAME.SFC"}, dir.Path());
    EXPECT_EQ(nlohmann::json::parse(json.Out)[0]["match"]["name"], c.name);
    EXPECT_EQ(json.Out.find('\x1b'), std::string::npos);

    for (const char* dry : {"-n", "--dry-run", ""}) {
      std::vector<std::string> args{"rename", "--dat", "evil.dat", "GAME.SFC"};
      if (*dry) args.insert(args.begin() + 1, dry);
      const test::ProgramOutput rename = test::RunVornis(args, dir.Path());
      EXPECT_EQ(rename.ExitCode, 1);
      EXPECT_EQ(rename.Out, "");
      EXPECT_EQ(rename.Err, "vornis: GAME.SFC: not renamed: the database's name " + c.shown +
                                " is refused: " + c.refusal + "\n");
      EXPECT_EQ(test::Entries(), before);
    }
  }
}

// A reference to NUL in an XML name: the name is read whole, with a control character in its
// place, and refused. Before, it was cut short at the reference and renamed to.
TEST(CliIdentify, ANulReferenceInAnXmlNameIsRefusedNotCutShort) {
  test::TempDir dir;
  const Made m = MakeImage("GAME.SFC", false);
  for (const char* reference : {"&#0;", "&#x00;", "&#000;"}) {
    SCOPED_TRACE(reference);
    ASSERT_TRUE(dir.AddFile("nul.dat", test::LogiqxDat({{std::string("Cut") + reference + "Short",
                                                         {RomOf(m.Image)}}})));
    const test::ProgramOutput info =
        test::RunVornis({"info", "--dat", "nul.dat", "GAME.SFC"}, dir.Path());
    EXPECT_EQ(LineOf(info.Out, "    Database: "), "    Database: Cut\\x01Short");
    const test::ProgramOutput rename =
        test::RunVornis({"rename", "--dat", "nul.dat", "GAME.SFC"}, dir.Path());
    EXPECT_EQ(rename.ExitCode, 1);
    EXPECT_EQ(rename.Err,
              "vornis: GAME.SFC: not renamed: the database's name Cut\\x01Short is refused: it "
              "holds a control character\n");
    EXPECT_EQ(test::Entries(), (std::vector<std::string>{"GAME.SFC", "nul.dat"}));
  }
}

TEST(CliIdentify, RenameToTheMatchedName) {
  test::TempDir dir;
  const Made a = MakeImage("a.sfc", false, 1);
  const Made b = MakeImage("b.smc", true, 2);
  const Made c = MakeImage("c.sfc", false, 3);
  const Made d = MakeImage("d.sfc", false, 4);
  ASSERT_TRUE(dir.AddDir("sub"));
  const Made e = MakeImage("sub/e", false, 5);
  const Made lost = MakeImage("lost.sfc", false, 6);
  ASSERT_TRUE(dir.AddFile("games.dat", test::LogiqxDat({{"Alpha (USA)", {RomOf(a.Image)}},
                                                        {"Beta (Japan)", {RomOf(b.Image)}},
                                                        {"Taken", {RomOf(c.Image)}},
                                                        {"Delta", {RomOf(d.Image)}},
                                                        {"Epsilon", {RomOf(e.Image)}}})));
  ASSERT_TRUE(dir.AddFile("Taken.sfc", "someone else's file"));
  const std::vector<std::string> args{"--dat", "games.dat", "a.sfc",   "b.smc",
                                      "c.sfc", "sub/e",     "lost.sfc"};
  const std::string out =
      "a.sfc -> Alpha (USA).sfc\n"
      "b.smc -> Beta (Japan).smc\n"
      "sub/e -> sub/Epsilon\n";
  const std::string err =
      "vornis: c.sfc: not renamed: Taken.sfc already exists\n"
      "vornis: lost.sfc: no match in the databases\n";

  // -n: said, nothing changed.
  const std::vector<std::string> before = test::Entries();
  std::vector<std::string> dry{"rename", "-n"};
  dry.insert(dry.end(), args.begin(), args.end());
  const test::ProgramOutput preview = test::RunVornis(dry, dir.Path());
  EXPECT_EQ(preview.ExitCode, 1);
  EXPECT_EQ(preview.Out, out);
  EXPECT_EQ(preview.Err, err + "3 would be renamed, 0 already so named, 2 failed\n");
  EXPECT_EQ(test::Entries(), before);

  std::vector<std::string> real{"rename"};
  real.insert(real.end(), args.begin(), args.end());
  const test::ProgramOutput run = test::RunVornis(real, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, out);
  EXPECT_EQ(run.Err, err + "3 renamed, 0 already so named, 2 failed\n");
  EXPECT_TRUE(dir.Exists("Alpha (USA).sfc"));
  EXPECT_TRUE(dir.Exists("Beta (Japan).smc"));
  EXPECT_TRUE(dir.Exists("sub/Epsilon"));
  EXPECT_FALSE(dir.Exists("a.sfc"));
  EXPECT_TRUE(dir.Exists("c.sfc"));
  EXPECT_EQ(dir.Read("Taken.sfc"),
            std::vector<std::uint8_t>(std::string_view("someone else's file").begin(),
                                      std::string_view("someone else's file").end()));
  EXPECT_EQ(dir.Read("Beta (Japan).smc"), mkimage::ImageBytes(b.Recipe));

  // Two files of one name in a batch: the second is refused, in -n as for real; a file with
  // its name already is left alone.
  const test::ProgramOutput twice = test::RunVornis(
      {"rename", "-n", "--dat", "games.dat", "d.sfc", "d.sfc", "Alpha (USA).sfc"}, dir.Path());
  EXPECT_EQ(twice.Out, "d.sfc -> Delta.sfc\nAlpha (USA).sfc: already so named\n");
  EXPECT_EQ(twice.Err,
            "vornis: d.sfc: not renamed: Delta.sfc already exists\n"
            "1 would be renamed, 1 already so named, 1 failed\n");
}

// An archive of one image takes the image's name and keeps its own extension; one of several
// files, and a member named on its own, are refused with the reason: archives are not
// rewritten.
TEST(CliIdentify, RenameNamesAnArchiveOfOneImageAfterIt) {
  test::TempDir dir;
  const Made a = MakeImage("A.SFC", false, 1);
  const Made b = MakeImage("B.SFC", false, 2);
  const test::Bytes aBytes = mkimage::ImageBytes(a.Recipe), bBytes = mkimage::ImageBytes(b.Recipe);
  ASSERT_TRUE(dir.AddFile("set.dat", test::LogiqxDat({{"Game A (USA)", {RomOf(a.Image)}},
                                                      {"Game B (Japan)", {RomOf(b.Image)}}})));
  ASSERT_TRUE(test::MakeArchive(dir / "a.zip", test::ArchiveKind::Zip, {{"x/A.SFC", aBytes}}));
  ASSERT_TRUE(test::MakeArchive(dir / "b.7z", test::ArchiveKind::SevenZip, {{"B.SFC", bBytes}}));
  ASSERT_TRUE(test::MakeArchive(dir / "both.zip", test::ArchiveKind::Zip,
                                {{"A.SFC", aBytes}, {"B.SFC", bBytes}}));
  const test::ProgramOutput run = test::RunVornis(
      {"rename", "--dat", "set.dat", "a.zip", "b.7z", "both.zip", "both.zip#B.SFC"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "a.zip -> Game A (USA).zip\nb.7z -> Game B (Japan).7z\n");
  EXPECT_EQ(run.Err,
            "vornis: both.zip: not renamed: it holds 2 files, and only an archive of one is "
            "named after its image\n"
            "vornis: both.zip#B.SFC: not renamed: a member of an archive keeps its name "
            "(archives are not rewritten); rename the archive\n"
            "2 renamed, 0 already so named, 2 failed\n");
  EXPECT_TRUE(dir.Exists("Game A (USA).zip"));
  EXPECT_TRUE(dir.Exists("Game B (Japan).7z"));
  EXPECT_TRUE(dir.Exists("both.zip"));
}

TEST(CliIdentify, RenameWalksAFolderWithR) {
  test::TempDir dir;
  ASSERT_TRUE(dir.AddDir("roms"));
  ASSERT_TRUE(dir.AddDir("roms/sub"));
  const Made a = MakeImage("roms/a.sfc", false, 1);
  const Made e = MakeImage("roms/sub/e.smc", true, 2);
  MakeImage("roms/lost.sfc", false, 3);
  ASSERT_TRUE(dir.AddFile("roms/notes.txt", "not an image\n"));
  ASSERT_TRUE(dir.AddFile(
      "games.dat", test::LogiqxDat({{"Alpha", {RomOf(a.Image)}}, {"Epsilon", {RomOf(e.Image)}}})));

  const test::ProgramOutput plain =
      test::RunVornis({"rename", "--dat", "games.dat", "roms"}, dir.Path());
  EXPECT_EQ(plain.ExitCode, 1);
  EXPECT_EQ(plain.Err, "vornis: roms: is a folder (use -r)\n");

  // The images under it in byte order; the file that is no image passed over, the image no
  // database knows named.
  const test::ProgramOutput run =
      test::RunVornis({"rename", "-r", "--dat", "games.dat", "roms"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "roms/a.sfc -> roms/Alpha.sfc\nroms/sub/e.smc -> roms/sub/Epsilon.smc\n");
  EXPECT_EQ(run.Err,
            "vornis: roms/lost.sfc: no match in the databases\n"
            "2 renamed, 0 already so named, 1 failed\n");
  EXPECT_TRUE(dir.Exists("roms/Alpha.sfc"));
  EXPECT_TRUE(dir.Exists("roms/sub/Epsilon.smc"));
}

// Without --dat: the files of $XDG_DATA_HOME/vornis/dat/, by name, the first one winning.
TEST(CliIdentify, TheDefaultFolder) {
  test::TempDir dir;
  const Made a = MakeImage("A.SFC", false, 1);
  ASSERT_TRUE(dir.AddDir("data"));
  ASSERT_TRUE(dir.AddDir("data/vornis"));
  ASSERT_TRUE(dir.AddDir("data/vornis/dat"));
  ASSERT_TRUE(
      dir.AddFile("data/vornis/dat/2.dat", test::LogiqxDat({{"Second", {RomOf(a.Image)}}})));
  ASSERT_TRUE(
      dir.AddFile("data/vornis/dat/1.dat", test::ClrMameProDat({{"First", {RomOf(a.Image)}}})));
  ASSERT_TRUE(dir.AddFile("data/vornis/dat/.hidden", "ignored"));

  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", dir.PathOf("data").c_str(), 1);
  const test::ProgramOutput run = test::RunVornis({"info", "--json", "A.SFC"}, dir.Path());
  const test::ProgramOutput named =
      test::RunVornis({"info", "--dat", "data/vornis/dat/2.dat", "A.SFC"}, dir.Path());
  if (saved)
    ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");

  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const nlohmann::json match = nlohmann::json::parse(run.Out)[0]["match"];
  EXPECT_EQ(match["name"], "First");
  EXPECT_EQ(match["database"], "1.dat");
  EXPECT_EQ(match["matches"], 2);
  EXPECT_EQ(LineOf(named.Out, "    Database: "), "    Database: Second");
}

}  // namespace
}  // namespace vornis
