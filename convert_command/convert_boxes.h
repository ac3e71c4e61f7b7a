#pragma once
// The " Convert Error: " boxes of the conversion command.

namespace vornis {

// The item is not (or no longer) the image the probe found.
void ShowNotAnImageBox();

// The item is no longer the file the browser listed, or it changed while it was copied.
void ShowChangedBox();

// The item is a symbolic link of another user's, in a folder of another user's.
void ShowForeignLinkBox();

// The image's copier stores HiROM images interleaved, and neither order of its blocks shows a
// sound header: the copy is not made, as its order would be a guess.
void ShowOrderUnknownBox();

// The target's name is the source's own file: writing it would destroy the source.
void ShowSameFileBox();

}  // namespace vornis
