#pragma once
// Texts for a terminal: what the command line prints of a name or of an image never acts on the
// terminal it is printed to.

#include <string>
#include <string_view>

namespace vornis {

// A name from outside, for a line of text: valid UTF-8 stays as it is, except that every
// control (C0, DEL, C1), every bidirectional control and mark, the line and paragraph
// separators (U+2028, U+2029), every byte that is not part of valid
// UTF-8 and the backslash itself are written as \xNN, one escape per byte, so the name can be
// read back exactly and can neither steer the terminal nor reorder the line.
std::string PrintableName(std::string_view nameBytes);

// JSON text (valid UTF-8, its strings' C0 controls escaped) with DEL and every code point
// beyond ASCII that IsUnsafeInOutput names, which JSON may carry raw, written as \uXXXX instead:
// the same JSON, and nothing in it acts on a terminal or a log viewer. Such code points can only
// stand in strings, where the escape means the same.
std::string JsonWithoutControls(std::string_view json);

// Code page 437 bytes as their glyphs in UTF-8, as the screen shows them.
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace vornis
