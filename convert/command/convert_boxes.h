#pragma once
// The " Convert Error: " boxes of the conversion command.

namespace vornis {

// The item is not (or no longer) the image the probe found.
void ShowNotAnImageBox();

// The target's name is the source's own file: writing it would destroy the source.
void ShowSameFileBox();

}  // namespace vornis
