/* The floor for `vornis info --json` over many images, in plain C: the reads and sums the
 * command cannot do without. For each file: stat the name and go on only for a regular file
 * (opening a FIFO or a device can act on it, so the program must know before it opens), open
 * it, fstat it, then read it once from the start
 * to the size fstat gave, through one 64 KiB buffer, and from the same bytes take the cartridge
 * header's 64 bytes where the copier header (512 bytes when the size is 512 past a multiple of
 * 1024) puts a LoROM header, and, of the image after the copier header, CRC-32 (zlib) and SHA-1
 * (nettle), the same libraries the program uses, and the cartridge checksum's byte sum, added
 * sixteen bytes at a time as the program adds it (the checksum of a power-of-two image, which
 * every benchmark image is). Prints the three and the name.
 *
 * Usage: vornis-bench-hash-floor [--no-stat] FILE...
 *   --no-stat  open each name without looking at it first (what the stat costs)
 */

#include <fcntl.h>
#include <nettle/sha1.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum { BufferSize = 1 << 16, HeaderLength = 64, LoRomHeader = 0x7FC0 - 16 };

static unsigned char buffer[BufferSize];

/* The plain sum of n bytes: psadbw on sixteen at a time, four sums in flight. */
static uint64_t SumBytes(const unsigned char* p, size_t n) {
  uint64_t total = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
  for (; n >= 64; p += 64, n -= 64) {
    const __m128i* v = (const __m128i*)p;
    a0 = _mm_add_epi64(a0, _mm_sad_epu8(_mm_loadu_si128(v), zero));
    a1 = _mm_add_epi64(a1, _mm_sad_epu8(_mm_loadu_si128(v + 1), zero));
    a2 = _mm_add_epi64(a2, _mm_sad_epu8(_mm_loadu_si128(v + 2), zero));
    a3 = _mm_add_epi64(a3, _mm_sad_epu8(_mm_loadu_si128(v + 3), zero));
  }
  const __m128i all = _mm_add_epi64(_mm_add_epi64(a0, a1), _mm_add_epi64(a2, a3));
  uint64_t lanes[2];
  _mm_storeu_si128((__m128i*)lanes, all);
  total = lanes[0] + lanes[1];
#endif
  for (size_t i = 0; i < n; ++i) total += p[i];
  return total;
}

static int HashOne(const char* name, int statFirst) {
  struct stat named;
  if (statFirst && (stat(name, &named) != 0 || !S_ISREG(named.st_mode))) return -1;
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  const off_t size = st.st_size;
  const off_t header = size % 1024 == 512 ? 512 : 0;
  const off_t cartAt = header + LoRomHeader;
  unsigned char cart[HeaderLength] = {0};
  uLong crc = crc32(0L, Z_NULL, 0);
  struct sha1_ctx sha1;
  sha1_init(&sha1);
  uint64_t sum = 0;
  for (off_t pos = 0; pos < size;) {
    const size_t want = size - pos < BufferSize ? (size_t)(size - pos) : BufferSize;
    const ssize_t n = pread(fd, buffer, want, pos);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    const off_t end = pos + n;
    /* The cartridge header's bytes, wherever the reads cut them. */
    const off_t from = pos > cartAt ? pos : cartAt;
    const off_t to = end < cartAt + HeaderLength ? end : cartAt + HeaderLength;
    if (from < to) memcpy(cart + (from - cartAt), buffer + (from - pos), (size_t)(to - from));
    const size_t skip = pos < header ? (size_t)(header - pos < n ? header - pos : n) : 0;
    crc = crc32(crc, buffer + skip, (uInt)((size_t)n - skip));
    sha1_update(&sha1, (size_t)n - skip, buffer + skip);
    sum += SumBytes(buffer + skip, (size_t)n - skip);
    pos = end;
  }
  close(fd);
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&sha1, sizeof digest, digest);
  printf("%08lx %04x %02x%02x ", (unsigned long)crc, (unsigned)(sum & 0xFFFF), cart[16 + 0x1E],
         cart[16 + 0x1F]);
  for (int i = 0; i < SHA1_DIGEST_SIZE; ++i) printf("%02x", digest[i]);
  printf(" %s\n", name);
  return 0;
}

int main(int argc, char** argv) {
  int status = 0;
  int first = 1, statFirst = 1;
  if (argc > 1 && strcmp(argv[1], "--no-stat") == 0) {
    statFirst = 0;
    first = 2;
  }
  for (int i = first; i < argc; ++i)
    if (HashOne(argv[i], statFirst) != 0) status = 1;
  return status;
}
