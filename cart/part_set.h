#pragma once
// A set of parts read as the one image they make: each part's copier header checked (its
// layout, its size, its "more parts follow"), then the joined image probed and its checksum
// taken over every part's data, before anything is written. The parts are open files; the
// caller opens them (common/path_open.h) and writes the joined file.

#include <cstdint>
#include <string>
#include <vector>

#include "cart/cart_info.h"
#include "cart/copier_layout.h"

namespace vornis {

struct PartInput {
  std::string Name;  // as the user sees it, for the messages
  int Fd = -1;       // open for reading, a regular file
  std::int64_t Size = 0;
};

struct PartSetCheck {
  // Empty when the set makes a sound image; else what is wrong, in words, naming the part.
  std::string Problem;
  CopierLayout Layout = CopierLayout::Headerless;  // the first part's
  // Where each part's data starts and how long it is (its copier header left out).
  std::vector<std::int64_t> DataStart;
  std::vector<std::int64_t> DataLength;
  std::int64_t DataBytes = 0;  // the joined image
  CartInfoRecord Joined;       // as the probe reads the joined file
  std::uint16_t ComputedChecksum = 0;
};

// Checks parts, in this order, as one image.
PartSetCheck CheckPartSet(const std::vector<PartInput>& parts);

// Which set a file named as a part belongs to, as far as the folder and the headers tell
// without reading the parts' data: "2 of 3 of GAME, all there", or "1 of 2 of GAME, more parts
// should follow". Empty for a file that is named as no part, or stands alone.
std::string PartSetText(const std::string& path);

// The header the joined file gets: its layout's, for the whole image, no part following.
CopierHeader JoinedHeader(const PartSetCheck& check);

}  // namespace vornis
