#pragma once
// What a copier header says, field by field, beside what the image is: whether its size, its
// HiROM flag, its SRAM, its DSP byte and its "more parts follow" flag match the image the file
// holds. Pure functions of the probe's record and the file's size; every text is printable
// ASCII.

#include <cstdint>
#include <string>
#include <vector>

#include "cart/cart_info.h"

namespace vornis {

struct CopierFieldCheck {
  const char* Field;    // "size", "hirom", "sram", "dsp", "parts"
  const char* Label;    // 14 characters, as the information window's labels
  std::string Says;     // "8Mbit", "yes", "64Kbit", "none", "more parts follow", "last part"
  std::string ImageIs;  // what the image is, in the same words
  bool Matches = true;

  // "8Mbit, matches" or "says 4Mbit, image is 8Mbit".
  std::string Text() const;
};

// Every field the file's copier header has, in the table's order; empty for a headerless file.
std::vector<CopierFieldCheck> CheckCopierHeader(const CartInfoRecord& info, std::int64_t fileSize);

// The copier's name as the details shows it: the layout's name, and how the image is stored
// when that is more than its bytes in order ("Game Doctor SF3, interleaved").
std::string CopierLayoutText(const CartInfoRecord& info);

// Megabits as the window writes sizes: "8Mbit", or kilobytes for a size that is not whole
// megabits ("96KB").
std::string SizeText(std::int64_t bytes);

}  // namespace vornis
