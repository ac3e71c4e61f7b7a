/* The floor for `vornis info --json` over many images, in plain C: the reads and hashes the
 * command cannot do without. For each file: open it, fstat it, read the cartridge header's
 * 64 bytes where the copier header (512 bytes when the size is 512 past a multiple of 1024)
 * puts it, then stream the image after the copier header through one 64 KiB buffer into
 * CRC-32 (zlib) and SHA-1 (nettle), the same libraries the program uses, and print both.
 *
 * Usage: vornis-bench-hash-floor FILE...
 */

#include <fcntl.h>
#include <nettle/sha1.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

enum { BufferSize = 1 << 16 };

static unsigned char buffer[BufferSize];

static int HashOne(const char* name) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  const off_t header = st.st_size % 1024 == 512 ? 512 : 0;
  unsigned char cart[64];
  if (pread(fd, cart, sizeof cart, header + 0x7FC0 - 16) < 0) {
    close(fd);
    return -1;
  }
  uLong crc = crc32(0L, Z_NULL, 0);
  struct sha1_ctx sha1;
  sha1_init(&sha1);
  for (off_t pos = header;;) {
    const ssize_t n = pread(fd, buffer, BufferSize, pos);
    if (n < 0) {
      close(fd);
      return -1;
    }
    if (n == 0) break;
    crc = crc32(crc, buffer, (uInt)n);
    sha1_update(&sha1, (size_t)n, buffer);
    pos += n;
  }
  close(fd);
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&sha1, sizeof digest, digest);
  printf("%08lx ", (unsigned long)crc);
  for (int i = 0; i < SHA1_DIGEST_SIZE; ++i) printf("%02x", digest[i]);
  printf(" %s\n", name);
  return 0;
}

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i)
    if (HashOne(argv[i]) != 0) status = 1;
  return status;
}
