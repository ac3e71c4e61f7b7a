#pragma once
// How an image becomes a file of another copier layout: the header the copy is given (each
// layout's own, with its real fields) and the order its 32 KiB blocks are written in (an
// interleave undone, made, or both). The converter takes these as data and knows no header.

#include <cstdint>
#include <string>
#include <vector>

#include "cart/cart_info.h"
#include "cart/copier_layout.h"
#include "common/image_format.h"

namespace vornis {

struct CopierConversion {
  // The nearest of the design's layouts (Super Magicom for any headered one), which decides
  // whether the source's header is skipped and the copy has one; and the extension the copy is
  // named with when it is not that layout's own (empty then).
  ImageFormat To = FormatNotAnImage;
  std::string Extension;
  // The copy's header (empty: none); the data's order in 32 KiB blocks (empty: as it is).
  std::vector<std::uint8_t> Header;
  std::vector<std::uint32_t> DataOrder;
  bool TargetInterleaved = false;
  // Not empty: why this copy is not made (the image is in that layout already, or cannot be
  // put in the order the target needs).
  std::string Refusal;
  // Set with Refusal when the image needs nothing: it is in that layout already.
  bool Already = false;
};

// What the target's header says of the image: its size, mapping, SRAM and DSP.
CopierImageFacts ImageFactsOf(const CartInfoRecord& info, std::int64_t dataBytes);

// The copy of the image the probe found (info, in a file of fileSize bytes) as target.
CopierConversion PlanCopierConversion(const CartInfoRecord& info, std::int64_t fileSize,
                                      CopierTarget target);

// The target that stands for a line of the design's dialog (1 SMC, 2 MGD, 3 ROM).
CopierTarget DesignTarget(ImageFormat format);

}  // namespace vornis
