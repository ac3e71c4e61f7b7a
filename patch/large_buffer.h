#pragma once
// Buffers of megabytes, as images are: room made in huge pages where the system gives them for
// the asking, so an image costs a few page faults instead of one each 4 KiB, which is most of
// what reading and patching it takes otherwise.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornis {

// Makes room for n bytes in bytes, which must be empty.
void ReserveLarge(std::vector<std::uint8_t>& bytes, std::size_t n);

}  // namespace vornis
