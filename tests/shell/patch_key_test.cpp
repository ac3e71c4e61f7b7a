// The P key and the patch window on the main screen: a patch chosen from the folder (the one
// made for the image first) applied beside the image, the list coming back with the result
// highlighted, and what a patch file says of itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/archive_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/patch_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

using test::Bytes;

struct Folder {
  Folder() {
    plain = mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 8, false));
    target = plain;
    const std::string text = "PATCHED FROM THE LIST";
    std::copy(text.begin(), text.end(), target.begin() + 0x30000);
    mkimage::WriteFile("game.sfc", plain);
    // Sorted after the IPS by name, listed before it: made for this image.
    mkimage::WriteFile("zfix.bps",
                       test::BpsWriter(plain, target.size())
                           .SourceRead(0x30000)
                           .TargetRead(Bytes(target.begin() + 0x30000, target.begin() + 0x30015))
                           .SourceCopy(target.size() - 0x30015, 0x30015)
                           .End(target));
    mkimage::WriteFile("other.ips", test::IpsWriter().Data(5, {1}).End());
  }
  test::TempDir dir;
  Bytes plain, target;
};

void FindByName(test::ScriptedConsole& console, const std::string& name) {
  console.Push('/');
  console.PushPaste(name);
  console.Push(KeyEnter);
}

TEST(PatchKey, AppliesThePatchMadeForTheImageAndHighlightsTheResult) {
  Folder f;
  test::ToolkitFixture tk;
  FindByName(tk.Console, "game");
  // P, then OK on the first patch offered; Enter closes the box that tells the result.
  tk.Console.Push({'p', KeyF10, KeyEnter});
  const test::ProgramRun r = test::RunProgramOn(tk.Console);
  EXPECT_TRUE(test::ReadBytes("game (patched).sfc") == f.target);
  // The message line names the highlighted entry: the new file.
  EXPECT_NE(r.screen.RowText(22).find("game (patched).sfc"), std::string::npos) << r.screen.Dump();
}

TEST(PatchKey, TheDialogOffersThePatchForThisImageFirstAndCancelWritesNothing) {
  Folder f;
  test::ToolkitFixture tk;
  FindByName(tk.Console, "game");
  tk.Console.Push('p');
  const test::ProgramRun shown = test::RunProgramOn(tk.Console);
  EXPECT_NE(shown.screen.Text(10, 70, 5).find("Patch: game.sfc"), std::string::npos)
      << shown.screen.Dump();
  EXPECT_NE(shown.screen.RowText(8).find("zfix.bps BPS, for this image"), std::string::npos)
      << shown.screen.Dump();
  EXPECT_NE(shown.screen.RowText(9).find("other.ips IPS"), std::string::npos);

  test::ToolkitFixture again;
  FindByName(again.Console, "game");
  again.Console.Push({'p', KeyEsc});
  test::RunProgramOn(again.Console);
  EXPECT_FALSE(f.dir.Exists("game (patched).sfc"));
}

// Patches are passed around zipped with a readme: the zip's patch is offered as ARCHIVE#MEMBER.
TEST(PatchKey, OffersAPatchKeptInAZip) {
  Folder f;
  const auto bps = test::ReadBytes("zfix.bps");
  std::filesystem::remove("zfix.bps");
  ASSERT_TRUE(test::MakeArchive("fix.zip", test::ArchiveKind::Zip,
                                {{"readme.txt", test::Bytes{'h', 'i', '\n'}}, {"fix.bps", bps}}));
  test::ToolkitFixture tk;
  FindByName(tk.Console, "game");
  tk.Console.Push('p');
  const test::ProgramRun shown = test::RunProgramOn(tk.Console);
  EXPECT_NE(shown.screen.RowText(8).find("fix.zip#fix.bps BPS, for this image"), std::string::npos)
      << shown.screen.Dump();

  test::ToolkitFixture apply;
  FindByName(apply.Console, "game");
  apply.Console.Push({'p', KeyF10, KeyEnter});
  test::RunProgramOn(apply.Console);
  EXPECT_TRUE(test::ReadBytes("game (patched).sfc") == f.target);
}

TEST(PatchWindow, SaysWhatThePatchIsAndWhichImageItWasMadeFor) {
  Folder f;
  test::ToolkitFixture tk;
  FindByName(tk.Console, "zfix");
  tk.Console.Push(KeyEnter);
  const test::ProgramRun r = test::RunProgramOn(tk.Console);
  const std::string all = r.screen.Dump();
  for (const char* line :
       {"   File Name: zfix.bps", "        Kind: BPS, 3 actions",
        "      Source: 1048576 bytes, CRC-32 ", "  Own CRC-32: ", "    Made For: game.sfc"})
    EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
}

}  // namespace
}  // namespace vornis
