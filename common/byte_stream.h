#pragma once
// Bytes that come in order and only once, such as an archive member: what the converter and the
// command line read where there is no file to read at positions.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornis {

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Reads up to n bytes, fewer only at the stream's end: 0 there, -1 on a fault.
  virtual long Read(std::uint8_t* buf, std::size_t n) = 0;
  // Why the stream failed, in words; empty before any fault.
  virtual const std::string& Error() const = 0;
};

}  // namespace vornis
