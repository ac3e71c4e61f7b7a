// The J key on the main screen: a copier's parts found from the highlighted one, joined beside
// them into the file the fixture builder makes of the whole, the list coming back with it
// highlighted; a set that is not whole is told and nothing written.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/copier_files.h"
#include "tools/mkimage/image_builder.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

using mkimage::Copier;
using mkimage::CopierRecipe;

void FindByName(test::ScriptedConsole& console, const std::string& name) {
  console.Push('/');
  console.PushPaste(name);
  console.Push(KeyEnter);
}

TEST(JoinKey, JoinsTheSetOfTheHighlightedPart) {
  test::TempDir dir;
  const std::vector<std::uint8_t> plain =
      mkimage::ImageBytes(mkimage::RealImage(CartMapping::HiROM, 24, false));
  const CopierRecipe recipe{Copier::SuperWildCard, true, 0, false};
  const auto parts = mkimage::CopierPartsOf(plain, recipe, 8 * 131072);
  for (std::size_t i = 0; i < parts.size(); ++i)
    mkimage::WriteFile("GAME." + std::to_string(i + 1), parts[i]);
  test::ToolkitFixture tk;
  FindByName(tk.Console, "GAME.2");
  // J: keys typed during the copy are dropped, so the box that tells the result waits.
  tk.Console.Push('j');
  const test::ProgramRun r = test::RunProgramOn(tk.Console);
  EXPECT_TRUE(test::ReadBytes("GAME.SWC") == mkimage::CopierFileOf(plain, recipe));
  EXPECT_NE(r.screen.Dump().find("Joined 3 parts into GAME.SWC."), std::string::npos)
      << r.screen.Dump();
}

TEST(JoinKey, APartMissingIsToldAndNothingWritten) {
  test::TempDir dir;
  const std::vector<std::uint8_t> plain =
      mkimage::ImageBytes(mkimage::RealImage(CartMapping::LoROM, 24, false));
  const auto parts = mkimage::CopierPartsOf(
      plain, CopierRecipe{Copier::SuperWildCard, false, 0, false}, 8 * 131072);
  mkimage::WriteFile("GAME.1", parts[0]);
  mkimage::WriteFile("GAME.2", parts[1]);
  test::ToolkitFixture tk;
  FindByName(tk.Console, "GAME.1");
  tk.Console.Push('j');
  const test::ProgramRun shown = test::RunProgramOn(tk.Console);
  const std::string screen = shown.screen.Dump();
  EXPECT_NE(screen.find("Join Error"), std::string::npos) << screen;
  EXPECT_NE(screen.find("more parts follow"), std::string::npos) << screen;
  EXPECT_FALSE(dir.Exists("GAME.SWC"));
}

}  // namespace
}  // namespace vornis
