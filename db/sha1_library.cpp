#include "db/sha1_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace vornis {
namespace {

// The version of the library's interface the header describes.
constexpr const char* LibraryName = "libnettle.so.8";

std::uint32_t Rotl(std::uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

void Compress(std::uint32_t* state, const std::uint8_t* block) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 |
           static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f = 0, k = 0;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

// The context as the library keeps it: the state, the count of whole blocks, and the bytes of
// the block being filled.
void PortableInit(sha1_ctx* ctx) {
  static constexpr std::uint32_t Start[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                             0xC3D2E1F0};
  std::memcpy(ctx->state, Start, sizeof Start);
  ctx->count = 0;
  ctx->index = 0;
}

void PortableUpdate(sha1_ctx* ctx, std::size_t length, const std::uint8_t* data) {
  while (length > 0) {
    if (ctx->index == 0 && length >= SHA1_BLOCK_SIZE) {
      Compress(ctx->state, data);
      ++ctx->count;
      data += SHA1_BLOCK_SIZE;
      length -= SHA1_BLOCK_SIZE;
      continue;
    }
    const std::size_t take = std::min<std::size_t>(length, SHA1_BLOCK_SIZE - ctx->index);
    std::memcpy(ctx->block + ctx->index, data, take);
    ctx->index += static_cast<unsigned>(take);
    data += take;
    length -= take;
    if (ctx->index == SHA1_BLOCK_SIZE) {
      Compress(ctx->state, ctx->block);
      ++ctx->count;
      ctx->index = 0;
    }
  }
}

void PortableDigest(sha1_ctx* ctx, std::size_t length, std::uint8_t* digest) {
  const std::uint64_t bits = (ctx->count * SHA1_BLOCK_SIZE + ctx->index) * 8;
  ctx->block[ctx->index++] = 0x80;
  if (ctx->index > SHA1_BLOCK_SIZE - 8) {
    std::memset(ctx->block + ctx->index, 0, SHA1_BLOCK_SIZE - ctx->index);
    Compress(ctx->state, ctx->block);
    ctx->index = 0;
  }
  std::memset(ctx->block + ctx->index, 0, SHA1_BLOCK_SIZE - 8 - ctx->index);
  for (int i = 0; i < 8; ++i)
    ctx->block[SHA1_BLOCK_SIZE - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  Compress(ctx->state, ctx->block);
  if (length > SHA1_DIGEST_SIZE) length = SHA1_DIGEST_SIZE;
  for (std::size_t i = 0; i < length; ++i)
    digest[i] = static_cast<std::uint8_t>(ctx->state[i / 4] >> (24 - 8 * (i % 4)));
  PortableInit(ctx);
}

Sha1Functions Load() {
  void* lib = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return PortableSha1();
  // Kept loaded for the rest of the run.
  Sha1Functions f;
  f.Init = reinterpret_cast<decltype(f.Init)>(::dlsym(lib, "nettle_sha1_init"));
  f.Update = reinterpret_cast<decltype(f.Update)>(::dlsym(lib, "nettle_sha1_update"));
  f.Digest = reinterpret_cast<decltype(f.Digest)>(::dlsym(lib, "nettle_sha1_digest"));
  if (f.Init == nullptr || f.Update == nullptr || f.Digest == nullptr) return PortableSha1();
  return f;
}

}  // namespace

const Sha1Functions& PortableSha1() {
  static const Sha1Functions portable{&PortableInit, &PortableUpdate, &PortableDigest};
  return portable;
}

const Sha1Functions& Sha1Library() {
  static const Sha1Functions loaded = Load();
  return loaded;
}

}  // namespace vornis
