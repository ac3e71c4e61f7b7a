#include "shell/marquee.h"

#include <string>

#include "ui/cp437.h"
#include "ui/keyboard_input.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {

CountedString<255> MarqueeText;

const char* const MarqueeAdvert =
    " Cartridge Corner BBS * 24 hrs * 14400 baud * call (555) 014-2205 * new users OK";

void MarqueeTick() {
  // Ten times a second for as long as the program waits: the glyphs and the turned text are
  // made in buffers kept from tick to tick, so a tick allocates nothing.
  static std::u32string glyphs;
  static std::string turned;
  glyphs.clear();
  for (const char c : MarqueeText.view().substr(0, MarqueeLength))
    glyphs.push_back(Cp437Glyph(static_cast<std::uint8_t>(c)));
  // The whole top row of the screen, however wide, whatever part of it a dialog counts in: the
  // text again after itself where the row is wider than it, so that it still moves as one.
  const int width = Toolkit::TheScreen().Width();
  for (std::size_t i = 0; !glyphs.empty() && glyphs.size() < static_cast<std::size_t>(width); ++i)
    glyphs.push_back(glyphs[i]);
  ScreenWriter::UseScreenCoordinates(true);
  ScreenWriter::PutAbsolute(1, 1, MarqueeAttr, glyphs);
  // Written before it is rotated, so the first tick shows the text as stored.
  if (!MarqueeText.empty()) {
    const std::string& t = MarqueeText.str();
    turned.assign(t, 1);
    turned.push_back(t.front());
    MarqueeText = turned;
  }
  // The pause is a wait for input: it paces the scrolling, and a key ends it at once.
  Delay(MarqueeDelay);
  ScreenWriter::UseScreenCoordinates(false);
}

}  // namespace vornis
