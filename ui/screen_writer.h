#pragma once
// The screen writer: one global service that writes straight into the text screen.
//
// While a toolkit window is shown, positions count from its interior's top-left cell, text is
// cut at the interior's right edge and nothing is written below its last row. With no window,
// or while UseScreenCoordinates(true) is in force, positions are screen positions and only the
// screen's edges cut.
//
// Texts come in two kinds: code page 437 byte strings (the program's own texts, bytes read
// from an image) and glyph strings (std::u32string, as DisplayName makes of a file name, where a
// character two columns wide is followed by WideTail).

#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/screen.h"

namespace vornis {

struct Rect {
  int X1, Y1, X2, Y2;  // inclusive screen positions
  int Width() const { return X2 - X1 + 1; }
  int Height() const { return Y2 - Y1 + 1; }
  bool Contains(int x, int y) const { return x >= X1 && x <= X2 && y >= Y1 && y <= Y2; }
  bool operator==(const Rect&) const = default;
};

enum class FrameStyle {
  Single = 1,
  Double = 2,
  SingleDouble = 3,  // single horizontal, double vertical lines
};

// One toolkit's writing state (Installed by the Toolkit).
struct WriterState {
  // The open windows' interiors, innermost last.
  std::vector<Rect> WritingAreas;
  // UseScreenCoordinates(true) in force.
  bool ScreenCoordinates = false;
  // Set: screen positions count in this part of the screen (DesignAreaInForce), not the whole.
  std::optional<Rect> ScreenArea;
};

namespace ScreenWriter {

// Attribute 0 writes the characters only.
void WriteTextAt(int x, int y, std::uint8_t attr, std::u32string_view text);
void WriteTextAt(int x, int y, std::uint8_t attr, std::string_view cp437);
// Characters only; the attributes already on the screen stay.
void WriteCharsAt(int x, int y, std::u32string_view text);
void WriteCharsAt(int x, int y, std::string_view cp437);
// From column (width - length) div 2, at least 1, where width is the writing area's width.
void WriteCentred(int y, std::uint8_t attr, std::u32string_view text);
void WriteCentred(int y, std::uint8_t attr, std::string_view cp437);
// Every cell of the screen, whatever window is shown.
void FillWholeScreen(std::uint8_t attr, std::uint8_t cp437Char);
// A box in the current coordinates: interior blanks in bodyAttr, the frame in borderAttr, a
// non-empty title centred between x1 + 1 and x2 - 1, cut to x2 - x1 - 3 characters, in
// titleAttr (0 keeps the border's attribute).
void DrawTitledFrame(int x1, int y1, int x2, int y2, std::uint8_t borderAttr,
                     std::uint8_t titleAttr, std::uint8_t bodyAttr, FrameStyle style,
                     std::u32string_view title);
void DrawTitledFrame(int x1, int y1, int x2, int y2, std::uint8_t borderAttr,
                     std::uint8_t titleAttr, std::uint8_t bodyAttr, FrameStyle style,
                     std::string_view cp437Title);

void UseScreenCoordinates(bool on);
bool UsingScreenCoordinates();
void ShowCursor();
void HideCursor();
// Column 1, row 1 of the writing area, and shown.
void CursorToOrigin();
// Puts the cursor at (x, y) of the writing area without changing its visibility.
void MoveCursor(int x, int y);

// The run-time library's screen clear: the writing area (the open window's interior, or the
// whole screen) blank in attribute 0x07, cursor to its top-left.
void ClearScreen();

// The writing area stack, driven by ToolkitWindow.
void PushWritingArea(const Rect& interior);
// Drops the given area from the stack (normally the top one).
void RemoveWritingArea(const Rect& interior);
// The current writing area (the whole screen when no window is shown).
Rect WritingArea();
bool WindowShown();

// The frame characters of a style: top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical (code page 437).
struct FrameChars {
  std::uint8_t TopLeft, TopRight, BottomLeft, BottomRight, Horizontal, Vertical;
};
FrameChars FrameCharsOf(FrameStyle style);

// A title on the top line of the frame outer: cut to the frame's width less four, centred
// between the corners, starting at column X.
struct PlacedTitle {
  int X;
  std::u32string_view Text;
};
PlacedTitle PlaceTitle(const Rect& outer, std::u32string_view title);

// Draws a frame in screen positions (no clipping to a window): the toolkit's own use.
void DrawFrameAbsolute(const Rect& outer, FrameStyle style, std::uint8_t attr);
// Writes text in screen positions, cut at column maxX: the toolkit's own use. attr 0 keeps
// the attributes.
void PutAbsolute(int x, int y, std::uint8_t attr, std::u32string_view text, int maxX = INT_MAX);

// Every cell of the screen, whatever its size.
Rect WholeScreen();
// Where screen positions count from: DesignArea while a DesignAreaInForce lives, else the
// whole screen.
Rect ScreenArea();
// The design's 80 x 25 screen, centred in the screen as it is now.
Rect DesignArea();

// While it lives, screen positions count from the top-left corner of DesignArea and screen
// texts are centred in it, so that a dialog placed for the design's 80 x 25 screen stands in
// the middle of a larger one; whatever covers the whole screen (FillWholeScreen) still does.
// At exactly 80 x 25 nothing changes.
class DesignAreaInForce {
 public:
  DesignAreaInForce();
  ~DesignAreaInForce();
  DesignAreaInForce(const DesignAreaInForce&) = delete;
  DesignAreaInForce& operator=(const DesignAreaInForce&) = delete;

 private:
  std::optional<Rect> before_;
};

}  // namespace ScreenWriter
}  // namespace vornis
