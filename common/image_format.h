#pragma once
// Codes of the copier file layouts.

#include <cstdint>

namespace vornis {

using ImageFormat = std::uint8_t;

constexpr ImageFormat FormatNotAnImage = 0;
constexpr ImageFormat FormatSuperMagicom = 1;     // SMC: 512-byte copier header, then the image
constexpr ImageFormat FormatMultiGameDoctor = 2;  // MGD: the image only
constexpr ImageFormat FormatBinaryImage = 3;      // ROM: the image only

// The extension a file of that layout takes ("SMC", "MGD", "ROM"); empty for code 0.
constexpr const char* FormatExtension(ImageFormat f) {
  switch (f) {
    case FormatSuperMagicom:
      return "SMC";
    case FormatMultiGameDoctor:
      return "MGD";
    case FormatBinaryImage:
      return "ROM";
    default:
      return "";
  }
}

constexpr int CopierHeaderSize = 512;

}  // namespace vornis
