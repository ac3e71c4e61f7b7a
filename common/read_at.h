#pragma once
// Reading a file at absolute positions, the way the probe, the checksum and the command line
// read images.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace vornis {

// Reads up to n bytes of fd at position pos into buf, retrying interrupted and partial reads;
// fewer than n only where the file ends. -1 on an error, with errno set.
ssize_t ReadAt(int fd, std::uint8_t* buf, std::size_t n, std::int64_t pos);

}  // namespace vornis
