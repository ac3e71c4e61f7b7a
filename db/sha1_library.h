#pragma once
// SHA-1 from libnettle, loaded the first time something is hashed rather than when the program
// starts: binding the library's symbols at start-up was about a tenth of the work before the
// first screen, in every run, most of which hash nothing. Where the library cannot be loaded, a
// portable implementation of the same functions on the same context stands in, so a digest is
// always right, only slower.

#include <nettle/sha1.h>

#include <cstddef>
#include <cstdint>

namespace vornis {

struct Sha1Functions {
  void (*Init)(sha1_ctx* ctx) = nullptr;
  void (*Update)(sha1_ctx* ctx, std::size_t length, const std::uint8_t* data) = nullptr;
  // Writes the first length bytes of the digest (at most 20) and starts the context again.
  void (*Digest)(sha1_ctx* ctx, std::size_t length, std::uint8_t* digest) = nullptr;
};

// The library's functions, or the stand-in's where it cannot be loaded; chosen once.
const Sha1Functions& Sha1Library();
// The stand-in itself.
const Sha1Functions& PortableSha1();

}  // namespace vornis
