/* The floor for a batch `vornis convert` of many small images, in plain C: what a program must
 * do at the least to make each copy durable before it has its name, one file after another.
 * For each SOURCE: open it, fstat it, open a temporary file beside the target (O_CREAT |
 * O_EXCL), copy the source's bytes after the first SKIP (512 to strip a copier header, 0 for
 * none) through one 1 MiB buffer, fsync the temporary file, close it, rename it to the target
 * (the source's name up to its last dot, then .EXT), and fsync the directory, so that the new
 * name survives a crash too. Nothing is batched: the reference a batch is held to.
 *
 * Usage: vornis-bench-convert-floor SKIP EXT SOURCE...   (in the sources' directory)
 */

#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { BufferSize = 1 << 20 };

static unsigned char buffer[BufferSize];

static int WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return -1;
    data += n;
    size -= (size_t)n;
  }
  return 0;
}

static int CopyOne(int dir, const char* name, off_t skip, const char* ext) {
  char target[4096], temp[4096];
  const char* dot = strrchr(name, '.');
  const int base = dot != NULL ? (int)(dot - name) : (int)strlen(name);
  if (snprintf(target, sizeof target, "%.*s.%s", base, name, ext) >= (int)sizeof target) return -1;
  if (snprintf(temp, sizeof temp, ".floor-%.*s.tmp", base, name) >= (int)sizeof temp) return -1;
  const int in = open(name, O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || lseek(in, skip, SEEK_SET) < 0) {
    close(in);
    return -1;
  }
  const int out = openat(dir, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    close(in);
    return -1;
  }
  int failed = 0;
  for (;;) {
    const ssize_t n = read(in, buffer, BufferSize);
    if (n < 0 || (n > 0 && WriteAll(out, buffer, (size_t)n) != 0)) failed = 1;
    if (n <= 0) break;
  }
  close(in);
  if (fsync(out) != 0) failed = 1;
  if (close(out) != 0) failed = 1;
  if (failed || renameat(dir, temp, dir, target) != 0) {
    unlinkat(dir, temp, 0);
    return -1;
  }
  return fsync(dir);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: vornis-bench-convert-floor SKIP EXT SOURCE...\n", stderr);
    return 2;
  }
  const off_t skip = (off_t)strtol(argv[1], NULL, 10);
  const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 1;
  int status = 0;
  for (int i = 3; i < argc; ++i)
    if (CopyOne(dir, argv[i], skip, argv[2]) != 0) {
      fprintf(stderr, "vornis-bench-convert-floor: %s: failed\n", argv[i]);
      status = 1;
    }
  close(dir);
  return status;
}
