#pragma once
// The title marquee: row 1 scrolls a one-line advertisement whenever the program waits for a
// key. The key reader drives it: MarqueeTick is its idle routine.

#include <cstdint>

#include "common/counted_string.h"

namespace vornis {

extern CountedString<255> MarqueeText;
constexpr int MarqueeLength = 80;  // characters written per tick: the screen's width
constexpr int MarqueeDelay = 90;   // milliseconds of pause at the end of every tick
constexpr std::uint8_t MarqueeAttr = 15;

// The advertisement, exactly MarqueeLength characters.
extern const char* const MarqueeAdvert;

// One tick: draw the line at row 1 in screen coordinates, rotate it left by one, pause.
void MarqueeTick();

}  // namespace vornis
