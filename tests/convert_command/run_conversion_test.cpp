// The conversion as the dialog runs it: the progress bar, the refusal boxes, keys typed during
// the copy, and Ctrl+C.

#include "convert_command/run_conversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "cart/cart_info.h"
#include "common/key_code.h"
#include "tests/convert_command/convert_boxes_text.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"
#include "ui/cp437.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Contents;

class RunConversionTest : public ::testing::Test {
 protected:
  // Writes an image and records it as the probe would.
  void Probed(const std::string& name, int mbit, bool headered) {
    ASSERT_TRUE(mkimage::WriteImage(name, mkimage::ImageOfMbit(mbit, headered)));
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    image.Identity = IdentityOf(st);
  }
  static void RemoveAll() {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
  }

  test::TempDir dir_;
  test::ToolkitFixture toolkit_;
  CartInfoRecord image;
};

TEST_F(RunConversionTest, TheBarMarksTheCellOfEachBlockInTheDialogsColours) {
  const std::set<int> everyCell = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const std::set<int> oneMbit = {1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18, 20};
  struct Case {
    int mbit;
    ImageFormat from, to;
    std::set<int> marked;
  };
  const Case cases[] = {
      {1, FormatSuperMagicom, FormatMultiGameDoctor, oneMbit},
      {1, FormatMultiGameDoctor, FormatSuperMagicom, oneMbit},
      {1, FormatMultiGameDoctor, FormatBinaryImage, oneMbit},
      {2, FormatSuperMagicom, FormatMultiGameDoctor, everyCell},
      {2, FormatMultiGameDoctor, FormatSuperMagicom, everyCell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mbit << " Mbit, " << int{c.from} << " to " << int{c.to});
    const bool headered = c.from == FormatSuperMagicom;
    const std::string source = headered ? "GAME.SMC" : "GAME.MGD";
    Probed(source, c.mbit, headered);
    ScreenWriter::FillWholeScreen(0x4E, ' ');
    const Screen before = Toolkit::TheScreen();
    const int presentsBefore = toolkit_.Console.Presents();

    RunConversion(source, image, c.from, c.to);

    const Screen& after = Toolkit::TheScreen();
    EXPECT_EQ(after.Text(20, 31, 12), "Processing: ");
    std::set<int> marked;
    for (int cell = 0; cell <= 20; ++cell) {
      const char32_t ch = after.At(32 + cell, 12).Ch;
      if (ch == Cp437Glyph(0xB2)) {
        marked.insert(cell);
      } else {
        EXPECT_EQ(ch, Cp437Glyph(0xB0)) << "cell " << cell;
      }
    }
    EXPECT_EQ(marked, c.marked);
    for (int y = 1; y <= DesignHeight; ++y) {
      for (int x = 1; x <= DesignWidth; ++x) {
        EXPECT_EQ(after.At(x, y).Attr, before.At(x, y).Attr) << x << "," << y;
        if (y != 12 || x < 20 || x > 52) {
          EXPECT_EQ(after.At(x, y), before.At(x, y)) << x << "," << y;
        }
      }
    }
    // Each mark is shown as it is made: one present per cell and one for the end.
    EXPECT_EQ(toolkit_.Console.Presents() - presentsBefore, static_cast<int>(c.marked.size()) + 1);
    RemoveAll();
  }
}

TEST_F(RunConversionTest, KeysTypedDuringTheCopyAreDropped) {
  Probed("GAME.SMC", 1, true);
  toolkit_.Console.PushTogether({'x', 'y', 13});
  ASSERT_TRUE(toolkit_.Console.WaitForKey(0));  // they have reached the program's input

  RunConversion("GAME.SMC", image, FormatSuperMagicom, FormatMultiGameDoctor);

  EXPECT_TRUE(fs::exists("GAME.MGD"));
  EXPECT_EQ(toolkit_.Console.Pending(), 0u);
}

// Each refusal has its own box, and nothing changes on the disk.
TEST_F(RunConversionTest, RefusalsShowTheirBoxAndWriteNothing) {
  struct Case {
    const char* label;
    const char* source;
    ImageFormat to;
    bool swap;  // the name is given to another file after the probe
    const std::string& box;
  };
  const Case cases[] = {
      {"same name", "X.SMC", FormatSuperMagicom, false, convert_test::SameFileBox},
      {"swapped", "X.MGD", FormatSuperMagicom, true, convert_test::NotAnImageBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Probed(c.source, 1, false);
    if (c.swap) {
      ASSERT_TRUE(mkimage::WriteFile("OTHER", Bytes(131072, 0x5E)));
      fs::rename("OTHER", c.source);
    }
    const auto before = Contents();
    Screen shown;
    bool waited = false;
    toolkit_.Console.OnWait = [&] {
      if (!waited) shown = Toolkit::TheScreen();
      waited = true;
    };
    toolkit_.Console.PushTogether(
        {13, 'x'});  // the key after the one that closes the box is dropped

    RunConversion(c.source, image, FormatMultiGameDoctor, c.to);

    toolkit_.Console.OnWait = nullptr;
    ASSERT_TRUE(waited) << "no box was shown";
    EXPECT_EQ(convert_test::ErrorBoxText(shown), c.box);
    EXPECT_EQ(shown.CursorX, convert_test::BoxCursorX);
    EXPECT_EQ(shown.CursorY, convert_test::BoxCursorY);
    const std::string screen = shown.Dump();
    EXPECT_EQ(screen.find("Processing:"), std::string::npos) << screen;
    EXPECT_EQ(Contents(), before) << "the files changed, or a temporary file was left";
    EXPECT_EQ(toolkit_.Console.Pending(), 0u);
    RemoveAll();
  }
}

// Ctrl+C typed during a long copy stops it at once and hands the interrupt back, drawing
// nothing more: the old target stays and no temporary file is left.
TEST_F(RunConversionTest, CtrlCDuringTheCopyStopsItAndIsHandedBack) {
  Probed("GAME.SMC", 8, true);
  const Bytes oldTarget(30000, 0xAB);
  ASSERT_TRUE(mkimage::WriteFile("GAME.MGD", oldTarget));
  const auto before = Contents();
  toolkit_.Console.PushTogether({'x', KeyCtrlC, 'y'});

  const ConvertResult r =
      RunConversion("GAME.SMC", image, FormatSuperMagicom, FormatMultiGameDoctor);

  EXPECT_EQ(r.Outcome, ConvertOutcome::Interrupted);
  EXPECT_EQ(Contents(), before);
  EXPECT_EQ(Toolkit::TheScreen().Dump().find(" Convert Error: "), std::string::npos);
}

}  // namespace
}  // namespace vornis
