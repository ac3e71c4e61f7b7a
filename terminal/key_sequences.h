#pragma once
// The key sequences the decoder knows. Terminfo gives what this terminal sends (looked up by
// capability name at start-up, since modified keys differ between terminals); the fixed forms
// cover what terminals send whatever terminfo claims, in either cursor-key mode.

#include <vector>

#include "terminal/key_decoder.h"

namespace vornis {

// The terminfo capability names of the keys that have codes, with their codes.
struct KeyCapability {
  const char* Name;
  KeyCode Code;
};
const std::vector<KeyCapability>& KeyCapabilities();

// ESC [ A and ESC O A, ESC [ 1 ~ and ESC [ H, and the like.
std::vector<KeySequence> FixedKeySequences();

}  // namespace vornis
