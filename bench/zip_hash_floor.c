/* The floor for `vornis info --json` over per-game zips, in plain C: the least work the same
 * report needs. For each zip: stat the name (regular files only), open it, fstat it, read its
 * end record and its one central directory entry (where the member's local header is, its
 * sizes and CRC-32), read the local header, then read the member's deflated bytes once through
 * one 64 KiB buffer and inflate them (zlib), taking CRC-32 (zlib: the one sum both checks the
 * member and names the image) and SHA-1 (nettle) of what comes out, and check the CRC-32 and
 * the size against the directory's. Nothing less tells the image's hashes and that the member
 * is whole. Prints the two and the name.
 *
 * Usage: vornis-bench-zip-hash-floor ZIP...
 */

#include <fcntl.h>
#include <nettle/sha1.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

enum { BufferSize = 1 << 16 };

static uint32_t Le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static uint16_t Le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

static int One(const char* name, unsigned char* in, unsigned char* out) {
  struct stat st;
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 22) return 1;
  unsigned char end[22], central[46], local[30];
  if (pread(fd, end, 22, st.st_size - 22) != 22 || Le32(end) != 0x06054B50) return 1;
  if (pread(fd, central, 46, Le32(end + 16)) != 46) return 1;
  const uint32_t crc = Le32(central + 16), packed = Le32(central + 20), size = Le32(central + 24);
  const off_t header = Le32(central + 42);
  if (pread(fd, local, 30, header) != 30) return 1;
  off_t at = header + 30 + Le16(local + 26) + Le16(local + 28);
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return 1;
  struct sha1_ctx sha;
  sha1_init(&sha);
  uLong sum = crc32(0, NULL, 0);
  uint32_t left = packed, produced = 0;
  int r = Z_OK;
  while (r != Z_STREAM_END) {
    if (z.avail_in == 0) {
      if (left == 0) break;
      const ssize_t n = pread(fd, in, left < BufferSize ? left : BufferSize, at);
      if (n <= 0) break;
      at += n;
      left -= (uint32_t)n;
      z.next_in = in;
      z.avail_in = (uInt)n;
    }
    z.next_out = out;
    z.avail_out = BufferSize;
    r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) break;
    const uInt got = BufferSize - z.avail_out;
    sum = crc32(sum, out, got);
    sha1_update(&sha, got, out);
    produced += got;
  }
  inflateEnd(&z);
  close(fd);
  if (r != Z_STREAM_END || sum != crc || produced != size) return 1;
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&sha, sizeof digest, digest);
  printf("%08lx ", (unsigned long)sum);
  for (int i = 0; i < SHA1_DIGEST_SIZE; ++i) printf("%02x", digest[i]);
  printf(" %s\n", name);
  return 0;
}

int main(int argc, char** argv) {
  static unsigned char in[BufferSize], out[BufferSize];
  int status = 0;
  for (int i = 1; i < argc; ++i) status |= One(argv[i], in, out);
  return status;
}
