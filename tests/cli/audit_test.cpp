// `vornis audit` over a small collection, through the real program: what is held, missing,
// bad, duplicated and unknown, the renames it would take, the fixdat read back, the file each
// parent group keeps, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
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

using test::Bytes;
using test::RunVornis;

Bytes ImageNamed(const std::string& title, bool header = false) {
  mkimage::ImageRecipe recipe = mkimage::RealImage(CartMapping::LoROM, 4, header);
  recipe.Name = title;
  return mkimage::ImageBytes(mkimage::WithTrueChecksum(recipe));
}

// The hashes a database gives of an image: without its copier header.
test::DatRomText RomOf(const Bytes& bytes, bool header = false) {
  ImageHasher hasher;
  hasher.Feed(std::span(bytes).subspan(header ? 512 : 0));
  const Hashes h = hasher.Finish().Image;
  return {h.Size, Crc32Text(h.Crc32), Sha1Text(h.Sha1)};
}

struct Collection {
  test::TempDir dir;
  Bytes usa = ImageNamed("GAME A USA"), europe = ImageNamed("GAME A EUROPE"),
        rev1 = ImageNamed("GAME A REV1"), beta = ImageNamed("GAME A BETA"),
        bad = ImageNamed("GAME B"), headered = ImageNamed("GAME C", true),
        zipped = ImageNamed("GAME E"), junk = ImageNamed("JUNK");

  Collection() {
    // Game A in four editions, all held; B a bad dump; C headered; D missing; E in its zip;
    // F missing and a clone of A.
    std::string dat = test::LogiqxDat({
        {"Game A (USA)", {RomOf(usa)}},
        {"Game A (Europe)", {RomOf(europe)}},
        {"Game A (USA) (Rev 1)", {RomOf(rev1)}},
        {"Game A (USA) (Beta)", {RomOf(beta)}},
        {"Game B (Japan)", {RomOf(bad)}},
        {"Game C (World)", {RomOf(headered, true)}},
        {"Game D (USA)", {{1 << 20, "01234567", std::string(40, 'd')}}},
        {"Game E (Europe)", {RomOf(zipped)}},
        {"Game F (Japan)", {{1 << 20, "89abcdef", std::string(40, 'f')}}},
        {"Broken", {{1 << 20, "0", std::string(40, '0')}}},
    });
    const auto change = [&dat](const std::string& from, const std::string& to) {
      dat.replace(dat.find(from), from.size(), to);
    };
    for (const char* clone :
         {"Game A (Europe)", "Game A (USA) (Rev 1)", "Game A (USA) (Beta)", "Game F (Japan)"})
      change(std::string("<game name=\"") + clone + "\"",
             std::string("<game name=\"") + clone + "\" cloneof=\"Game A (USA)\"");
    change("Game B (Japan).sfc\"", "Game B (Japan).sfc\" status=\"baddump\"");
    change("crc=\"0\"", "crc=\"nothex\"");
    change("<name>Test</name>", "<name>Test Set</name><version>7</version>");
    EXPECT_TRUE(test::MakeArchive(dir / "set.zip", test::ArchiveKind::Zip,
                                  {{"set.dat", Bytes(dat.begin(), dat.end())}}));
    EXPECT_TRUE(dir.AddDir("roms"));
    EXPECT_TRUE(mkimage::WriteFile(dir / "roms/usa.sfc", usa));
    EXPECT_TRUE(mkimage::WriteFile(dir / "roms/Game A (Europe).sfc", europe));
    EXPECT_TRUE(mkimage::WriteFile(dir / "roms/rev1.sfc", rev1));
    EXPECT_TRUE(mkimage::WriteFile(dir / "roms/beta.sfc", beta));
    EXPECT_TRUE(mkimage::WriteFile(dir / "roms/copy of usa.sfc", usa));
    EXPECT_TRUE(mkimage::WriteFile(dir / "roms/b.sfc", bad));
    EXPECT_TRUE(mkimage::WriteFile(dir / "roms/c.smc", headered));
    EXPECT_TRUE(mkimage::WriteFile(dir / "roms/junk.sfc", junk));
    EXPECT_TRUE(dir.AddFile("roms/notes.txt", "not a game\n"));
    EXPECT_TRUE(test::MakeArchive(dir / "roms/e.zip", test::ArchiveKind::Zip, {{"e.sfc", zipped}}));
  }
};

TEST(CliAudit, TheTextReportOfACollection) {
  Collection c;
  const test::ProgramOutput run =
      RunVornis({"audit", "--dat", "set.zip", "--missing", "-r", "roms"}, c.dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "vornis: set.zip#set.dat:43: not a crc: nothex; the entry is passed over\n");
  EXPECT_EQ(run.Out,
            "Test Set: 7 of 9 (77.8 %), 1 bad dump, 2 unknown files\n"
            "  bad dump  Game B (Japan): roms/b.sfc\n"
            "  duplicate  Game A (USA): roms/usa.sfc\n"
            "  missing  Game D (USA)\n"
            "  missing  Game F (Japan)\n"
            "rename  roms/b.sfc -> Game B (Japan).sfc\n"
            "rename  roms/beta.sfc -> Game A (USA) (Beta).sfc\n"
            "rename  roms/c.smc -> Game C (World).smc\n"
            "rename  roms/copy of usa.sfc -> Game A (USA).sfc\n"
            "unknown  roms/junk.sfc\n"
            "unknown  roms/notes.txt\n"
            "rename  roms/rev1.sfc -> Game A (USA) (Rev 1).sfc\n");
}

// The fixdat holds exactly the missing entries: audited against it, the collection holds none
// of them, and they are its whole list; it is never written over a file without --force.
TEST(CliAudit, TheFixdatLoadsBackAsTheMissingSet) {
  Collection c;
  const test::ProgramOutput run =
      RunVornis({"audit", "--dat", "set.zip", "--fixdat", "fix.dat", "-r", "roms"}, c.dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const test::ProgramOutput back =
      RunVornis({"audit", "--dat", "fix.dat", "--missing", "--json", "-r", "roms"}, c.dir.Path());
  EXPECT_EQ(back.ExitCode, 0) << back.Err;
  const nlohmann::json doc = nlohmann::json::parse(back.Out);
  const nlohmann::json& db = doc["databases"][0];
  EXPECT_EQ(db["name"], "Test Set (fixdat)");
  EXPECT_EQ(db["total"], 2);
  EXPECT_EQ(db["have"], 0);
  std::vector<std::string> names;
  for (const auto& e : db["entries"]) names.push_back(e["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Game D (USA)", "Game F (Japan)"}));
  EXPECT_EQ(db["entries"][1]["parent"], nullptr);  // its parent is not in the fixdat

  const test::ProgramOutput again = RunVornis(
      {"audit", "--dat", "set.zip", "--fixdat", "fix.dat", "-q", "-r", "roms"}, c.dir.Path());
  EXPECT_EQ(again.ExitCode, 1);
  EXPECT_NE(again.Err.find("vornis: fix.dat: already exists (--force replaces it)"),
            std::string::npos)
      << again.Err;
  EXPECT_EQ(RunVornis({"audit", "--dat", "set.zip", "--fixdat", "fix.dat", "--force", "-r", "roms"},
                      c.dir.Path())
                .ExitCode,
            0);
}

// Every file and every entry in one document; the groups by parent, and the one file a
// collection of one of each keeps: a verified USA over Europe, the highest revision, no beta.
TEST(CliAudit, JsonGroupsAndTheFileEachGroupKeeps) {
  Collection c;
  const test::ProgramOutput run =
      RunVornis({"audit", "--dat", "set.zip", "--json", "--prefer", "USA,Europe", "-r", "roms"},
                c.dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const nlohmann::json doc = nlohmann::json::parse(run.Out);
  EXPECT_EQ(doc["partial"], false);
  ASSERT_EQ(doc["files"].size(), 10u);
  for (const auto& f : doc["files"]) {
    if (f["file"] == "roms/e.zip#e.sfc") {
      EXPECT_EQ(f["matches"][0]["name"], "Game E (Europe)");
      EXPECT_EQ(f["rename"], nullptr);  // a member is not renamed
    }
    if (f["file"] == "roms/notes.txt") {
      EXPECT_EQ(f["image"], false);
      EXPECT_EQ(f["matches"].size(), 0u);
    }
    if (f["file"] == "roms/b.sfc") {
      EXPECT_EQ(f["matches"][0]["status"], "baddump");
    }
  }
  const nlohmann::json& db = doc["databases"][0];
  EXPECT_EQ(db["have"], 7);
  EXPECT_EQ(db["verified"], 6);
  EXPECT_EQ(db["bad_dumps"], 1);
  EXPECT_EQ(db["missing"], 2);
  EXPECT_EQ(db["unknown_files"], 2);
  ASSERT_EQ(db["groups"].size(), 5u);
  const nlohmann::json& a = db["groups"][0];
  EXPECT_EQ(a["parent"], "Game A (USA)");
  EXPECT_EQ(a["held"].size(), 4u);
  EXPECT_EQ(a["keep"]["name"], "Game A (USA) (Rev 1)");
  EXPECT_EQ(a["keep"]["file"], "roms/rev1.sfc");
  EXPECT_EQ(db["groups"][3]["parent"], "Game D (USA)");
  EXPECT_EQ(db["groups"][3]["keep"], nullptr);

  // Europe first: the European edition, though the USA ones have revisions.
  const nlohmann::json europe = nlohmann::json::parse(
      RunVornis({"audit", "--dat", "set.zip", "--json", "--prefer", "Europe", "-r", "roms"},
                c.dir.Path())
          .Out)["databases"][0]["groups"][0]["keep"];
  EXPECT_EQ(europe["name"], "Game A (Europe)");
}

// Missing entries are no failure; a file that cannot be read is, and so is a fault of the
// command line.
TEST(CliAudit, ExitStatus) {
  Collection c;
  ASSERT_TRUE(c.dir.AddFile("roms/locked.sfc", "x"));
  ASSERT_EQ(::chmod((c.dir / "roms/locked.sfc").c_str(), 0), 0);
  const test::ProgramOutput locked =
      RunVornis({"audit", "--dat", "set.zip", "-r", "roms"}, c.dir.Path());
  if (::geteuid() != 0) {
    EXPECT_EQ(locked.ExitCode, 1);
    EXPECT_NE(locked.Err.find("vornis: roms/locked.sfc: Permission denied"), std::string::npos)
        << locked.Err;
  }
  EXPECT_EQ(RunVornis({"audit", "--no-dat", "roms"}, c.dir.Path()).ExitCode, 2);
  EXPECT_EQ(RunVornis({"audit", "--dat", "set.zip"}, c.dir.Path()).ExitCode, 2);
  EXPECT_EQ(RunVornis({"audit", "--dat", "gone.dat", "roms/usa.sfc"}, c.dir.Path()).ExitCode, 1);
}

// A collection is a folder: named without -r it stands for the files in it, its subfolders
// passed over; -r adds them.
TEST(CliAudit, AFolderIsItsOwnFilesAndWithRItsSubfoldersToo) {
  Collection c;
  ASSERT_TRUE(c.dir.AddDir("roms/more"));
  ASSERT_TRUE(mkimage::WriteFile(c.dir / "roms/more/europe again.sfc", c.europe));
  const test::ProgramOutput flat = RunVornis({"audit", "--dat", "set.zip", "roms"}, c.dir.Path());
  const test::ProgramOutput deep =
      RunVornis({"audit", "--dat", "set.zip", "-r", "roms"}, c.dir.Path());
  EXPECT_EQ(flat.ExitCode, 0) << flat.Err;
  EXPECT_EQ(deep.ExitCode, 0) << deep.Err;
  EXPECT_EQ(flat.Out.substr(0, flat.Out.find('\n')),
            "Test Set: 7 of 9 (77.8 %), 1 bad dump, 2 unknown files");
  EXPECT_EQ(flat.Out.find("roms/more/"), std::string::npos) << flat.Out;
  EXPECT_NE(deep.Out.find("  duplicate  Game A (Europe): roms/more/europe again.sfc\n"),
            std::string::npos)
      << deep.Out;
}

}  // namespace
}  // namespace vornis
