// A terminal larger than the design's 80 x 25 is filled: the title row, the list's window
// between it and the status line, the status line (which then names F1 too) and the background.
// Each cell of a 132 x 43 and a 200 x 60 terminal is checked against the design's own screen,
// taken in 80 x 25 by the same run: the same glyphs and attributes, the list with more columns
// and rows, the dialogs in the middle. A resize lays the screen out again, also one during a
// conversion, and --size 80x25 keeps the design's screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "tests/e2e/scenario.h"

namespace vornis::e2e {
namespace {

constexpr int ColumnWidth = 15;  // of a name in the columns view
constexpr std::string_view AdvertStart = " Cartridge Corner BBS";
const std::string HelpStatus = StatusLineText + " / F1 = Help";

// The attributes of the design's screen, read from it in 80 x 25.
struct DesignLook {
  int Frame = -1, List = -1, Highlight = -1, Rule = -1, Message = -1, Status = -1, Background = -1,
      Title = -1;
};

DesignLook LookOf(const TerminalScreen& t) {
  DesignLook l;
  l.Frame = DosAttr(t.At(1, 3));
  l.List = DosAttr(t.At(40, 10));
  l.Highlight = DosAttr(t.At(4, 3));  // "../", highlighted at start
  l.Rule = DosAttr(t.At(40, 21));
  l.Message = DosAttr(t.At(40, 22));
  l.Status = DosAttr(t.At(40, 24));
  l.Background = DosAttr(t.At(40, 25));
  l.Title = DosAttr(t.At(40, 1));
  return l;
}

// The list as the design draws it, scaled: "../" and the other labels in columns of 15 from
// FirstX, the frame around them from row 2 to the row above the status line.
struct Expected {
  int W, H;
  std::vector<std::string> Glyphs;  // one string of W glyphs a row (UTF-8), rows 1..H
  std::vector<std::vector<int>> Attrs;
};

Expected Expect(int W, int H, const DesignLook& look, const std::vector<std::string>& labels,
                const std::string& message) {
  Expected e{W, H, {}, {}};
  std::vector<std::u32string> rows(static_cast<std::size_t>(H + 1), std::u32string());
  e.Attrs.assign(static_cast<std::size_t>(H + 1),
                 std::vector<int>(static_cast<std::size_t>(W + 1)));
  const auto put = [&](int x, int y, std::u32string_view text, int attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x - 1) + i] = text[i];
      e.Attrs[static_cast<std::size_t>(y)][static_cast<std::size_t>(x) + i] = attr;
    }
  };
  for (int y = 1; y <= H; ++y) {
    rows[static_cast<std::size_t>(y)] = std::u32string(static_cast<std::size_t>(W), U'▒');
    for (int x = 1; x <= W; ++x)
      e.Attrs[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = look.Background;
  }
  const int bottom = H - 2, rule = H - 4, msg = H - 3, status = H - 1;
  // The frame.
  put(1, 2, U"╔" + std::u32string(static_cast<std::size_t>(W - 2), U'═') + U"╗", look.Frame);
  for (int y = 3; y < bottom; ++y) {
    put(1, y, U"║", look.Frame);
    put(2, y, std::u32string(static_cast<std::size_t>(W - 2), U' '), look.List);
    put(W, y, U"║", look.Frame);
  }
  put(1, bottom, U"╚" + std::u32string(static_cast<std::size_t>(W - 2), U'═') + U"╝", look.Frame);
  put(2, rule, std::u32string(static_cast<std::size_t>(W - 2), U'─'), look.Rule);
  put(2, msg, std::u32string(static_cast<std::size_t>(W - 2), U' '), look.Message);
  // The message line: the name at its start, the details at its end.
  std::u32string m;
  for (char c : message) m.push_back(static_cast<unsigned char>(c));
  put(2, msg, m.substr(0, 4), look.Message);
  const std::size_t details = m.find(U"<DIR>");
  if (details != std::u32string::npos) {
    const std::u32string tail = m.substr(details);
    put(W - static_cast<int>(tail.size()), msg, tail, look.Message);
  }
  // The names in columns of 15, as many as fit, centred in the interior.
  const int columns = (W - 2) / ColumnWidth;
  const int firstX = 2 + ((W - 2) - columns * ColumnWidth) / 2;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int x = firstX + static_cast<int>(i % static_cast<std::size_t>(columns)) * ColumnWidth;
    const int y = 3 + static_cast<int>(i / static_cast<std::size_t>(columns));
    std::u32string cell = U" ";
    for (char c : labels[i]) cell.push_back(static_cast<unsigned char>(c));
    cell.resize(ColumnWidth, U' ');
    put(x, y, cell, i == 0 ? look.Highlight : look.List);
  }
  // The status line, centred, naming F1 where the screen is wider than the design's.
  std::u32string st;
  for (char c : (W > 80 ? HelpStatus : StatusLineText)) st.push_back(static_cast<unsigned char>(c));
  put(std::max(1, (W - static_cast<int>(st.size())) / 2), status, st, look.Status);
  for (int y = 1; y <= H; ++y) {
    std::string utf8;
    for (char32_t c : rows[static_cast<std::size_t>(y)]) AppendUtf8(utf8, c);
    e.Glyphs.push_back(utf8);
  }
  return e;
}

class E2eLargeTerminal : public Scenario {
 protected:
  // The design's screen in 80 x 25: its attributes and its message line.
  void TakeDesign() {
    Start();
    look = LookOf(s->Screen());
    message = s->Screen().Text(2, 22, 78);
    s->Press(Key::Escape);
    ASSERT_TRUE(s->WaitExit());
  }
  static bool LaidOut(const TerminalScreen& t, int W, int H) {
    return t.Cols() == W && t.Rows() == H && t.Text(1, H - 2, 1) == "╚" &&
           t.Text(W, H - 2, 1) == "╝" && t.RowText(H - 1).find(HelpStatus) != std::string::npos;
  }
  // Every cell of the screen against what the design's screen, scaled, holds.
  void ExpectCells(int W, int H) {
    const TerminalScreen& t = s->Screen();
    const Expected e = Expect(W, H, look, Labels, message);
    // The caption on the top border, centred; the title row the advert turned, over its whole
    // width, in the title's attribute.
    const std::string top = t.RowText(2);
    EXPECT_NE(top.find(Caption), std::string::npos) << top;
    const std::string title = t.RowText(1);
    const std::size_t at = title.find(AdvertStart);
    EXPECT_NE(at, std::string::npos) << title;
    for (int x = 1; x + 80 <= W; ++x)
      EXPECT_EQ(t.Text(x, 1, 1), t.Text(x + 80, 1, 1)) << "the title row repeats at " << x;
    for (int y = 1; y <= H; ++y) {
      for (int x = 1; x <= W; ++x) {
        if (y == 1) {
          ASSERT_EQ(DosAttr(t.At(x, y)), look.Title) << x << "," << y;
          continue;
        }
        if (y == 2 && t.Text(x, 2, 1) != "═" && x > 1 && x < W) continue;  // the caption
        const std::string want = TextOfColumn(e.Glyphs[static_cast<std::size_t>(y - 1)], x);
        ASSERT_EQ(t.Text(x, y, 1), want) << "cell " << x << "," << y << "\n" << t.Dump();
        ASSERT_EQ(DosAttr(t.At(x, y)),
                  e.Attrs[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
            << "cell " << x << "," << y << "\n"
            << t.Dump();
      }
    }
  }
  static std::string TextOfColumn(const std::string& utf8, int x) {
    // Each glyph of these rows is one cell; walk to the x-th.
    std::size_t i = 0;
    for (int col = 1; col < x; ++col) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    return utf8.substr(i, c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4);
  }
  SessionOptions In(int W, int H) {
    SessionOptions o = VornisIn(dir);
    o.Cols = W;
    o.Rows = H;
    return o;
  }
  void StartIn(int W, int H) {
    s = std::make_unique<PtySession>(In(W, H));
    ASSERT_TRUE(s->Started()) << s->Error();
    ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return LaidOut(t, W, H); }))
        << Explain(*s, "the main screen filling the terminal");
  }
  DesignLook look;
  std::string message;
};

TEST_F(E2eLargeTerminal, EveryCellOf132x43And200x60IsTheDesignsScreenScaled) {
  TakeDesign();
  for (const auto& [W, H] : {std::pair{132, 43}, std::pair{200, 60}}) {
    SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H));
    StartIn(W, H);
    ExpectCells(W, H);
    s->Press(Key::Escape);
    ASSERT_TRUE(s->WaitExit());
  }
}

TEST_F(E2eLargeTerminal, DialogsStandInTheMiddle) {
  StartIn(200, 60);
  // The conversion dialog of STARFOX.SMC, its box where the design has it, moved to the
  // middle: (200 - 80) / 2 = 60 columns and (60 - 25) / 2 = 17 rows.
  s->Press(Key::End);
  s->Type("c");
  const Origin middle{60, 17};
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return TextAt(t, 10, 5, 1, middle) == "╔" && TextAt(t, 70, 14, 1, middle) == "╝" &&
           TextAt(t, 19, 24, 42, middle) == "Press TAB to switch fields, or ESC to quit";
  })) << Explain(*s, "the dialog in the middle");
  s->Press(Key::Escape);
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return LaidOut(t, 200, 60); }))
      << Explain(*s, "the main screen again");
}

// A terminal made smaller while a dialog is open shows the middle of the screen, where the
// dialog stands, until the dialog ends; then the main screen is laid out for it.
TEST_F(E2eLargeTerminal, ASmallerTerminalDuringADialogShowsItsMiddle) {
  StartIn(200, 60);
  s->Press(Key::End);
  s->Type("c");
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return TextAt(t, 10, 5, 1, Origin{60, 17}) == "╔";
  })) << Explain(*s, "the dialog in the middle");
  s->Resize(100, 30);
  // The screen's middle 100 x 30: the design's area from (60 - 50, 17 - 15).
  const Origin shown{10, 2};
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) {
    return t.Cols() == 100 && TextAt(t, 10, 5, 1, shown) == "╔" &&
           TextAt(t, 70, 14, 1, shown) == "╝" &&
           TextAt(t, 19, 24, 42, shown) == "Press TAB to switch fields, or ESC to quit";
  })) << Explain(*s, "the dialog, the screen's middle shown");
  s->Press(Key::Escape);
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return LaidOut(t, 100, 30); }))
      << Explain(*s, "the main screen laid out for 100 x 30");
}

// During a copy the screen keeps its size, shown in the middle of the grown terminal; once
// the copy is done, the main screen is laid out for the terminal as it is then.
TEST_F(E2eLargeTerminal, AResizeDuringAConversionAndBackEndsAsDesigned) {
  mkimage::ImageRecipe big = mkimage::ImageOfMbit(8192, true);  // 1 GiB, mostly holes
  big.Sparse = true;
  ASSERT_TRUE(dir.AddImage("BIG.SMC", big));
  std::vector<std::string> labels = Labels;
  labels.insert(labels.begin() + 1, "BIG.SMC");
  Start();
  ASSERT_TRUE(Select(*s, "BIG.SMC", labels)) << Explain(*s, "BIG.SMC highlighted");
  s->Type("C");
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 1, 5, 80).find(" Convert: BIG.SMC") != std::string::npos;
  })) << Explain(*s, "the conversion dialog");
  s->Alt('o');
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return TextAt(t, 20, 12, 12) == "Processing: ";
  })) << Explain(*s, "the copy under way");
  s->Resize(200, 60);
  s->Resize(80, 25);
  ASSERT_TRUE(s->WaitFor(
      [](const TerminalScreen& t) {
        return t.Cols() == 80 && MainScreenShown(t) &&
               t.Dump().find("BIG.MGD") != std::string::npos;
      },
      std::chrono::seconds(60)))
      << Explain(*s, "the main screen, as designed, with the copy listed");
  EXPECT_EQ(std::filesystem::file_size(dir / "BIG.MGD"), std::uintmax_t{1} << 30);
}

// A search takes the keys as text: the resize it sees is laid out once the search ends.
TEST_F(E2eLargeTerminal, AResizeDuringASearchIsLaidOutWhenItEnds) {
  StartIn(132, 43);
  s->Type("/");
  s->Type("S");
  // The search's prompt on the message line (row 40 of 43): the search has the keys.
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) { return t.Text(2, 40, 4) == " /S "; }))
      << Explain(*s, "the search under way");
  s->Resize(200, 60);
  // Seen by the search: the screen as it was, in the middle of the grown terminal.
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) {
    return t.Cols() == 200 && t.Text(35, 10, 1) == "╔";
  })) << Explain(*s, "the 132 x 43 screen in the middle");
  s->Press(Key::Escape);
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return LaidOut(t, 200, 60); }))
      << Explain(*s, "laid out for 200 x 60 once the search ended");
}

TEST_F(E2eLargeTerminal, AResizeAtTheMainScreenLaysItOutAgain) {
  TakeDesign();
  StartIn(132, 43);
  s->Resize(200, 60);
  ASSERT_TRUE(s->WaitFor([&](const TerminalScreen& t) { return LaidOut(t, 200, 60); }))
      << Explain(*s, "laid out for 200 x 60");
  ExpectCells(200, 60);
  s->Resize(80, 25);
  ASSERT_TRUE(s->WaitFor([](const TerminalScreen& t) { return MainScreenShown(t); }))
      << Explain(*s, "the design's screen again");
  EXPECT_EQ(RunAttr(s->Screen(), 12, 24, 55), look.Status);
  EXPECT_EQ(s->Screen().RowText(24).find("F1 = Help"), std::string::npos);
}

}  // namespace
}  // namespace vornis::e2e
