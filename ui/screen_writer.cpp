#include "ui/screen_writer.h"

#include <algorithm>
#include <vector>

#include "ui/cp437.h"
#include "ui/display_adapter.h"
#include "ui/installed.h"

namespace vornis::ScreenWriter {
namespace {

WriterState& State() {
  return Installed<WriterState>::Get();
}

// The area positions count from and cut at.
Rect ActiveArea() {
  const WriterState& t = State();
  if (t.ScreenCoordinates || t.WritingAreas.empty()) return t.ScreenArea.value_or(WholeScreen());
  return t.WritingAreas.back();
}

// Writes text at absolute (x, y), cut to columns [minX, maxX]. attr 0 keeps attributes.
// A character two columns wide is kept whole or not at all: a half left over, in the text or
// on the screen around it, becomes a blank, so the row's columns stay exact.
void Put(int x, int y, std::uint8_t attr, std::u32string_view text, int minX, int maxX) {
  Screen& s = DisplayAdapter::TheScreen();
  if (y < 1 || y > s.Height()) return;
  minX = std::max(minX, 1);
  maxX = std::min(maxX, s.Width());
  const int n = static_cast<int>(text.size());
  const int first = std::max(x, minX);
  const int last = std::min(x + n - 1, maxX);
  if (first > last) return;
  if (first > 1 && s.At(first, y).Ch == WideTail) s.At(first - 1, y).Ch = U' ';
  for (int cx = first; cx <= last; ++cx) {
    const std::size_t i = static_cast<std::size_t>(cx - x);
    char32_t ch = text[i];
    const bool head = i + 1 < text.size() && text[i + 1] == WideTail;
    if (ch == WideTail && cx == first) ch = U' ';
    if (head && cx == last) ch = U' ';
    Cell& c = s.At(cx, y);
    c.Ch = ch;
    if (attr != 0) c.Attr = attr;
  }
  if (last < s.Width() && s.At(last + 1, y).Ch == WideTail) s.At(last + 1, y).Ch = U' ';
}

Rect Translate(int x, int y, int& ax, int& ay) {
  const Rect a = ActiveArea();
  ax = a.X1 + x - 1;
  ay = a.Y1 + y - 1;
  return a;
}

void WriteIn(int x, int y, std::uint8_t attr, std::u32string_view text) {
  int ax, ay;
  const Rect a = Translate(x, y, ax, ay);
  if (ay < a.Y1 || ay > a.Y2) return;
  Put(ax, ay, attr, text, a.X1, a.X2);
}

}  // namespace

void WriteTextAt(int x, int y, std::uint8_t attr, std::u32string_view text) {
  WriteIn(x, y, attr, text);
}
void WriteTextAt(int x, int y, std::uint8_t attr, std::string_view cp437) {
  WriteIn(x, y, attr, Cp437(cp437));
}
void WriteCharsAt(int x, int y, std::u32string_view text) {
  WriteIn(x, y, 0, text);
}
void WriteCharsAt(int x, int y, std::string_view cp437) {
  WriteIn(x, y, 0, Cp437(cp437));
}

void WriteCentred(int y, std::uint8_t attr, std::u32string_view text) {
  const int width = ActiveArea().Width();
  const int x = std::max(1, (width - static_cast<int>(text.size())) / 2);
  WriteIn(x, y, attr, text);
}
void WriteCentred(int y, std::uint8_t attr, std::string_view cp437) {
  WriteCentred(y, attr, Cp437(cp437));
}

void FillWholeScreen(std::uint8_t attr, std::uint8_t cp437Char) {
  DisplayAdapter::TheScreen().Clear(attr);
  const char32_t g = Cp437Glyph(cp437Char);
  Screen& s = DisplayAdapter::TheScreen();
  for (int y = 1; y <= s.Height(); ++y)
    for (int x = 1; x <= s.Width(); ++x) s.At(x, y).Ch = g;
}

FrameChars FrameCharsOf(FrameStyle style) {
  switch (style) {
    case FrameStyle::Double:
      return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
    case FrameStyle::SingleDouble:
      return {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA};
    case FrameStyle::Single:
      break;
  }
  return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
}

PlacedTitle PlaceTitle(const Rect& outer, std::u32string_view title) {
  const int room = std::max(0, outer.Width() - 4);
  const std::u32string_view shown =
      title.substr(0, std::min<std::size_t>(title.size(), static_cast<std::size_t>(room)));
  const int span = outer.Width() - 2;  // the columns between the corners
  return {outer.X1 + 1 + std::max(0, (span - static_cast<int>(shown.size())) / 2), shown};
}

namespace {

// A frame whose corners are given in the active coordinates, cut to the active area.
void FrameIn(const Rect& r, FrameStyle style, std::uint8_t attr, int minX, int maxX, int minY,
             int maxY) {
  const FrameChars f = FrameCharsOf(style);
  auto row = [&](int y, std::uint8_t left, std::uint8_t mid, std::uint8_t right) {
    if (y < minY || y > maxY) return;
    std::u32string line;
    line.push_back(Cp437Glyph(left));
    for (int x = r.X1 + 1; x < r.X2; ++x) line.push_back(Cp437Glyph(mid));
    if (r.X2 > r.X1) line.push_back(Cp437Glyph(right));
    Put(r.X1, y, attr, line, minX, maxX);
  };
  row(r.Y1, f.TopLeft, f.Horizontal, f.TopRight);
  for (int y = r.Y1 + 1; y < r.Y2; ++y) {
    if (y < minY || y > maxY) continue;
    const std::u32string v(1, Cp437Glyph(f.Vertical));
    Put(r.X1, y, attr, v, minX, maxX);
    Put(r.X2, y, attr, v, minX, maxX);
  }
  if (r.Y2 > r.Y1) row(r.Y2, f.BottomLeft, f.Horizontal, f.BottomRight);
}

}  // namespace

void DrawTitledFrame(int x1, int y1, int x2, int y2, std::uint8_t borderAttr,
                     std::uint8_t titleAttr, std::uint8_t bodyAttr, FrameStyle style,
                     std::u32string_view title) {
  int ax1, ay1, ax2, ay2;
  const Rect a = Translate(x1, y1, ax1, ay1);
  Translate(x2, y2, ax2, ay2);
  const Rect r{ax1, ay1, ax2, ay2};
  // The interior, blank in the body attribute.
  const std::u32string blanks(static_cast<std::size_t>(std::max(0, r.X2 - r.X1 - 1)), U' ');
  for (int y = r.Y1 + 1; y < r.Y2; ++y)
    if (y >= a.Y1 && y <= a.Y2) Put(r.X1 + 1, y, bodyAttr, blanks, a.X1, a.X2);
  FrameIn(r, style, borderAttr, a.X1, a.X2, a.Y1, a.Y2);
  if (title.empty() || r.Y1 < a.Y1 || r.Y1 > a.Y2) return;
  const PlacedTitle t = PlaceTitle(r, title);
  Put(t.X, r.Y1, titleAttr == 0 ? borderAttr : titleAttr, t.Text, a.X1, std::min(a.X2, r.X2 - 1));
}

void DrawTitledFrame(int x1, int y1, int x2, int y2, std::uint8_t borderAttr,
                     std::uint8_t titleAttr, std::uint8_t bodyAttr, FrameStyle style,
                     std::string_view cp437Title) {
  DrawTitledFrame(x1, y1, x2, y2, borderAttr, titleAttr, bodyAttr, style, Cp437(cp437Title));
}

void UseScreenCoordinates(bool on) {
  State().ScreenCoordinates = on;
}
bool UsingScreenCoordinates() {
  return State().ScreenCoordinates;
}

void ShowCursor() {
  DisplayAdapter::TheScreen().CursorVisible = true;
}
void HideCursor() {
  DisplayAdapter::TheScreen().CursorVisible = false;
}

void MoveCursor(int x, int y) {
  int ax, ay;
  Translate(x, y, ax, ay);
  Screen& s = DisplayAdapter::TheScreen();
  s.CursorX = std::clamp(ax, 1, s.Width());
  s.CursorY = std::clamp(ay, 1, s.Height());
}

void CursorToOrigin() {
  MoveCursor(1, 1);
  ShowCursor();
}

void ClearScreen() {
  const Rect a = ActiveArea();
  Screen& s = DisplayAdapter::TheScreen();
  for (int y = a.Y1; y <= a.Y2; ++y)
    for (int x = a.X1; x <= a.X2; ++x) s.At(x, y) = Cell{U' ', 0x07};
  // A wide character straddling the area's edge loses its outer half too.
  for (int y = a.Y1; y <= a.Y2; ++y)
    if (a.X2 < s.Width() && s.At(a.X2 + 1, y).Ch == WideTail) s.At(a.X2 + 1, y).Ch = U' ';
  s.CursorX = a.X1;
  s.CursorY = a.Y1;
}

void PushWritingArea(const Rect& interior) {
  State().WritingAreas.push_back(interior);
}

void RemoveWritingArea(const Rect& interior) {
  std::vector<Rect>& areas = State().WritingAreas;
  for (auto it = areas.end(); it != areas.begin();) {
    --it;
    if (*it == interior) {
      areas.erase(it);
      return;
    }
  }
}

Rect WritingArea() {
  return ActiveArea();
}
bool WindowShown() {
  return !State().WritingAreas.empty();
}

void DrawFrameAbsolute(const Rect& outer, FrameStyle style, std::uint8_t attr) {
  const Screen& s = DisplayAdapter::TheScreen();
  FrameIn(outer, style, attr, 1, s.Width(), 1, s.Height());
}

void PutAbsolute(int x, int y, std::uint8_t attr, std::u32string_view text, int maxX) {
  Put(x, y, attr, text, 1, maxX);
}

Rect WholeScreen() {
  const Screen& s = DisplayAdapter::TheScreen();
  return {1, 1, s.Width(), s.Height()};
}

Rect ScreenArea() {
  return State().ScreenArea.value_or(WholeScreen());
}

Rect DesignArea() {
  const Screen& s = DisplayAdapter::TheScreen();
  const int x1 = (s.Width() - DesignWidth) / 2 + 1, y1 = (s.Height() - DesignHeight) / 2 + 1;
  return {x1, y1, x1 + DesignWidth - 1, y1 + DesignHeight - 1};
}

DesignAreaInForce::DesignAreaInForce() : before_(State().ScreenArea) {
  State().ScreenArea = DesignArea();
}

DesignAreaInForce::~DesignAreaInForce() {
  State().ScreenArea = before_;
}

}  // namespace vornis::ScreenWriter
