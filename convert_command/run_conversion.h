#pragma once
// The conversion the dialog confirmed, with its progress bar, and what follows it: a refusal
// box, or, for a file error or Ctrl+C during the copy, the result handed back at once.

#include <functional>
#include <string>

#include "cart/cart_info.h"
#include "cart/copier_convert.h"
#include "common/image_format.h"
#include "convert/convert_image.h"

namespace vornis {

// sourceName: the entry the probe has just read; image: what it found there. from: the layout
// the probe found; to: another one. Keys typed during the copy or to close a box are dropped,
// unless the copy ended in a file error or an interrupt, which end the program.
// placement: whether the copy may replace a file of its name (Replace, after the question).
ConvertResult RunConversion(const std::string& sourceName, const CartInfoRecord& image,
                            ImageFormat from, ImageFormat to,
                            const ConvertPlacement& placement = {});
// The same into any copier layout, as plan says (cart/copier_convert.h): its header, its
// extension and the order of its blocks.
ConvertResult RunConversion(const std::string& sourceName, const CartInfoRecord& image,
                            const CopierConversion& plan, const ConvertPlacement& placement = {});

// A copy made some other way than from the entry's own file (an archive's member): it reports
// to the progress it is given and returns what the converter said.
using ImageCopy = std::function<ConvertResult(
    ConvertProgress& progress, const CopierConversion& plan, const ConvertPlacement& placement)>;
// The same conversion through copy.
ConvertResult RunConversion(const ImageCopy& copy, const CopierConversion& plan,
                            const ConvertPlacement& placement = {});

}  // namespace vornis
