/* The floor for a batch `vornis convert` of many small images, in plain C: the least a program
 * must do to give every copy its name with the same durability as the program's, which is:
 * a copy's data is on the disk before the copy has its name, and the directory's new names are
 * on the disk before the program ends, the directory flushed once for each group of copies.
 *
 * For each SOURCE: open it, fstat it, open a temporary file beside the target (O_CREAT |
 * O_EXCL), copy the source's bytes after the first SKIP (512 to strip a copier header, 0 for
 * none) through one 1 MiB buffer that starts a page, as the program's does, and start the
 * kernel writing it back (sync_file_range), so the disk works while the next copies are made.
 * Copies wait so, open, in groups of at most 64 files or 64 MiB, the program's own group; then
 * each of the group is fsynced and closed, then each renamed to its target (the source's name up
 * to its last dot, then .EXT), then the directory is fsynced once.
 *
 * Why nothing less gives the same result: without a file's fsync before its rename a crash can
 * leave the target's name on a file without its data; without the directory's fsync the names
 * themselves may be lost; a larger group than the program's flushes the directory fewer times
 * than the program may, so it would not be the same work; and without the early writeback the
 * group's first fsync waits for all its data alone, which is more time for the same work. A
 * named temporary file (one open, one rename) is less work than the program's unnamed one
 * (open, link, rename) and as durable, so the floor takes it. Nothing is checked that the
 * program checks (headers, the source unchanged): those are the program's own work above this.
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

enum { BufferSize = 1 << 20, GroupFiles = 64 };
static const long long GroupBytes = 64ll << 20;

static unsigned char buffer[BufferSize] __attribute__((aligned(4096)));

struct waiting {
  int fd;
  char temp[4096], target[4096];
};

static struct waiting group[GroupFiles];
static int waiting_files;
static long long waiting_bytes;

static int WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return -1;
    data += n;
    size -= (size_t)n;
  }
  return 0;
}

/* Makes one copy under its temporary name and leaves it open in the group. */
static int CopyOne(int dir, const char* name, off_t skip, const char* ext) {
  struct waiting* w = &group[waiting_files];
  const char* dot = strrchr(name, '.');
  const int base = dot != NULL ? (int)(dot - name) : (int)strlen(name);
  if (snprintf(w->target, sizeof w->target, "%.*s.%s", base, name, ext) >= (int)sizeof w->target)
    return -1;
  if (snprintf(w->temp, sizeof w->temp, ".floor-%.*s.tmp", base, name) >= (int)sizeof w->temp)
    return -1;
  const int in = open(name, O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || lseek(in, skip, SEEK_SET) < 0) {
    close(in);
    return -1;
  }
  const int out = openat(dir, w->temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    close(in);
    return -1;
  }
  int failed = 0;
  off_t written = 0;
  for (;;) {
    const ssize_t n = read(in, buffer, BufferSize);
    if (n < 0 || (n > 0 && WriteAll(out, buffer, (size_t)n) != 0)) failed = 1;
    if (n <= 0) break;
    written += n;
  }
  close(in);
  if (failed) {
    close(out);
    unlinkat(dir, w->temp, 0);
    return -1;
  }
  sync_file_range(out, 0, written, SYNC_FILE_RANGE_WRITE);
  w->fd = out;
  ++waiting_files;
  waiting_bytes += written;
  return 0;
}

/* Each waiting copy to the disk, then each to its name, then the directory once. */
static int FlushGroup(int dir) {
  int status = 0;
  int ok[GroupFiles];
  for (int i = 0; i < waiting_files; ++i) {
    ok[i] = fsync(group[i].fd) == 0;
    if (close(group[i].fd) != 0) ok[i] = 0;
  }
  for (int i = 0; i < waiting_files; ++i) {
    if (!ok[i] || renameat(dir, group[i].temp, dir, group[i].target) != 0) {
      unlinkat(dir, group[i].temp, 0);
      fprintf(stderr, "vornis-bench-convert-floor: %s: failed\n", group[i].target);
      status = 1;
    }
  }
  if (waiting_files > 0 && fsync(dir) != 0) status = 1;
  waiting_files = 0;
  waiting_bytes = 0;
  return status;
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
  for (int i = 3; i < argc; ++i) {
    if (CopyOne(dir, argv[i], skip, argv[2]) != 0) {
      fprintf(stderr, "vornis-bench-convert-floor: %s: failed\n", argv[i]);
      status = 1;
    }
    if (waiting_files == GroupFiles || waiting_bytes >= GroupBytes) status |= FlushGroup(dir);
  }
  status |= FlushGroup(dir);
  close(dir);
  return status;
}
