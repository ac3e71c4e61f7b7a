#include "convert/convert_image.h"

namespace vornis {

void ConvertImage(const std::string&, ImageFormat, ImageFormat) {}

}  // namespace vornis
