// The keys window: each key, then what it does two cells after the longest key, in their
// colours; any key closes it and the screen, the cursor and the coordinates come back.
#include "ui/help_window.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scripted_console.h"
#include "ui/cp437.h"
#include "ui/look_settings.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

// The column where text begins on row y, or 0.
int ColumnOf(const Screen& s, int y, const std::string& text) {
  const std::u32string row = [&] {
    std::u32string r;
    for (int x = 1; x <= s.Width(); ++x) r.push_back(s.At(x, y).Ch);
    return r;
  }();
  const std::size_t at = row.find(Cp437(text));
  return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

TEST(HelpWindow, KeysThenWhatTheyDoInColumnsAndTheScreenComesBack) {
  for (const bool screenCoordinates : {false, true}) {
    SCOPED_TRACE(screenCoordinates ? "screen coordinates" : "window coordinates");
    test::ToolkitFixture tk;
    ScreenWriter::FillWholeScreen(0x1E, 0xB1);
    ScreenWriter::MoveCursor(7, 9);
    ScreenWriter::UseScreenCoordinates(screenCoordinates);
    const Screen before = Toolkit::TheScreen();
    const HelpLine lines[] = {{"F1", "this window"}, {"Ctrl+Home", "the first entry"}};
    Screen shown;
    tk.Console.OnWait = [&] { shown = Toolkit::TheScreen(); };
    tk.Console.Push('x');
    ShowHelp("Keys: Test", lines);

    int rows = 0;
    for (int y = 1; y <= shown.Height(); ++y) {
      for (const HelpLine& l : lines) {
        const int key = ColumnOf(shown, y, std::string(l.Keys));
        if (key == 0 || ColumnOf(shown, y, std::string(l.What)) == 0) continue;
        ++rows;
        EXPECT_EQ(ColumnOf(shown, y, std::string(l.What)), key + 9 + 2) << l.Keys;
        EXPECT_EQ(shown.At(key, y).Attr, CurrentLook().FieldHotKey);
        EXPECT_EQ(shown.At(key + 11, y).Attr, CurrentLook().DialogBody);
      }
    }
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(test::SameScreen(before, Toolkit::TheScreen()));
    EXPECT_EQ(Toolkit::TheScreen().CursorX, 7);
    EXPECT_EQ(ScreenWriter::UsingScreenCoordinates(), screenCoordinates);
  }
}

}  // namespace
}  // namespace vornis
