#pragma once
// The bytes of an image the probe looks at, kept from a stream that goes by once: the sum
// bytes at the start and the header blocks at each place, with or without a copier header in
// front. A few kilobytes, whatever the image's size.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cart/probe_source.h"

namespace vornis {

class ProbeWindows : public ProbeSource {
 public:
  // size: the image's size as stated, which the stream is held to.
  explicit ProbeWindows(std::int64_t size);

  // The stream's next bytes, from where the last ones ended.
  void Feed(std::span<const std::uint8_t> bytes);
  // How far the stream must be read before every window is full (the image's end at most).
  std::int64_t NeededEnd() const { return neededEnd_; }
  // How much has been fed.
  std::int64_t Fed() const { return fed_; }

  std::int64_t Size() const override { return size_; }
  // Reads a range that lies within one window; any other range reads as ended (0 bytes).
  long ReadAt(std::uint8_t* buf, std::size_t n, std::int64_t pos) const override;

 private:
  struct Window {
    std::int64_t Start;
    std::vector<std::uint8_t> Bytes;  // as much as has been fed of it
    std::int64_t Length;              // what it holds once full
  };
  std::int64_t size_;
  std::int64_t fed_ = 0;
  std::int64_t neededEnd_ = 0;
  std::vector<Window> windows_;
};

}  // namespace vornis
