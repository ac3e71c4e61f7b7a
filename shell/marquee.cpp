#include "shell/marquee.h"

#include <string>

#include "ui/keyboard_input.h"
#include "ui/screen_writer.h"

namespace vornis {

CountedString<255> MarqueeText;

const char* const MarqueeAdvert =
    " Cartridge Corner BBS * 24 hrs * 14400 baud * call (555) 014-2205 * new users OK";

void MarqueeTick() {
  ScreenWriter::UseScreenCoordinates(true);
  ScreenWriter::WriteTextAt(1, 1, MarqueeAttr, MarqueeText.view().substr(0, MarqueeLength));
  // Written before it is rotated, so the first tick shows the text as stored.
  if (!MarqueeText.empty()) {
    const std::string& t = MarqueeText.str();
    MarqueeText = t.substr(1) + t.front();
  }
  // The pause is a wait for input: it paces the scrolling, and a key ends it at once.
  Delay(MarqueeDelay);
  ScreenWriter::UseScreenCoordinates(false);
}

}  // namespace vornis
