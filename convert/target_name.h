#pragma once
// The name a converted image is written under.

#include <string>

#include "common/image_format.h"

namespace vornis {

// The source's base name, ".", and the extension of toFormat. The base is the name before its
// last "."; a name without one, or whose only "." is its first character (".hidden"), is its
// own base, as the browser's sort by extension also sees it. The extension is upper case
// unless the source name holds an ASCII lower-case letter, then lower case, so a name keeps
// the look its owner gave it: GAME -> GAME.SMC, mario.sfc -> mario.smc.
std::string TargetName(const std::string& sourceName, ImageFormat toFormat);
// The same with an extension given in upper case ("SFC").
std::string TargetName(const std::string& sourceName, const std::string& extension);

}  // namespace vornis
