/* The floor for listing a directory, in plain C: the least a program must do before it can
 * show the first page of a directory's entries in the browser's order (directories first,
 * then names case-insensitively in ASCII, then as bytes).
 *
 *   --lazy SHOWN (the floor a first screen is held to): read the entries with the file type
 *           the directory gives (stat only where it gives none, or gives a link, whose target
 *           decides whether it is a directory), choose the first SHOWN of them in order by a
 *           partial selection (a heap of SHOWN entries over all of them, then a sort of those
 *           SHOWN alone), and stat those alone, as a browser looks at the entries it shows.
 *   full:   read the entries, stat each (following links, as a file browser does) and sort
 *           them all: what a browser that shows every entry's size before its first screen
 *           does, and the floor of a size or date order, which needs every entry's stat.
 *
 * Why nothing less gives the same first page: every entry must be read, since any of them may
 * come first; each must be told a directory or not, which the directory's file type does for
 * free and only a stat does otherwise; the first page's order needs each entry compared with
 * the SHOWN kept so far, but no order among the rest, so a full sort is more than the page
 * needs; and every entry shown is looked at (its size, date and kind), which only a stat
 * gives. A first page
 * shown from this much is complete; anything more (the full order, the other entries' stats)
 * can come after it.
 *
 * The directory is read in large blocks straight from the kernel; names live in one growing
 * buffer and each entry is 16 bytes whose first 8 are a key that decides most comparisons.
 * Prints how many entries there were and the first name.
 *
 * Usage: vornis-bench-floor [--lazy SHOWN] DIR
 */

#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

struct entry {
  uint64_t key;  /* directory bit, then the first bytes of the name in lower case */
  uint32_t name; /* offset of the name in the name buffer */
  uint32_t is_dir;
};

struct kernel_dirent {
  uint64_t ino;
  int64_t off;
  unsigned short reclen;
  unsigned char type;
  char name[];
};

static char* names;
static size_t names_used, names_cap;
static int64_t size_sum; /* keeps the stats from being optimised away */

static unsigned char lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
}

/* Directories first; then 7 bytes of the lower-cased name; a shorter name sorts first. */
static uint64_t key_of(const char* name, int is_dir) {
  uint64_t key = is_dir ? 0 : 1;
  size_t i = 0;
  for (; i < 7 && name[i]; ++i) key = (key << 8) | lower((unsigned char)name[i]);
  for (; i < 7; ++i) key <<= 8;
  return key;
}

static int compare(const void* pa, const void* pb) {
  const struct entry *a = pa, *b = pb;
  if (a->key != b->key) return a->key < b->key ? -1 : 1;
  const unsigned char* x = (const unsigned char*)names + a->name;
  const unsigned char* y = (const unsigned char*)names + b->name;
  size_t i = 0;
  for (; x[i] && y[i]; ++i) {
    const unsigned char p = lower(x[i]), q = lower(y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  if (x[i] || y[i]) return x[i] ? 1 : -1;
  return strcmp((const char*)x, (const char*)y);
}

static int stat_name(int dir_fd, const char* name, struct stat* st) {
  return fstatat(dir_fd, name, st, 0) == 0 || fstatat(dir_fd, name, st, AT_SYMLINK_NOFOLLOW) == 0
             ? 0
             : -1;
}

static void* grow(void* block, size_t* cap, size_t need, size_t unit) {
  if (need <= *cap) return block;
  size_t bigger_cap = *cap ? *cap : 4096;
  while (bigger_cap < need) bigger_cap *= 2;
  void* bigger = realloc(block, bigger_cap * unit);
  if (!bigger) {
    fputs("vornis-bench-floor: out of memory\n", stderr);
    exit(1);
  }
  *cap = bigger_cap;
  return bigger;
}

/* The heap's root is the greatest of the entries kept. */
static void sift_down(struct entry* heap, size_t n, size_t i) {
  for (;;) {
    size_t top = i;
    const size_t l = 2 * i + 1, r = l + 1;
    if (l < n && compare(&heap[l], &heap[top]) > 0) top = l;
    if (r < n && compare(&heap[r], &heap[top]) > 0) top = r;
    if (top == i) return;
    const struct entry t = heap[i];
    heap[i] = heap[top];
    heap[top] = t;
    i = top;
  }
}

/* Leaves the `keep` first entries in order at the front of the array; returns how many. */
static size_t first_in_order(struct entry* entries, size_t count, size_t keep) {
  if (keep > count) keep = count;
  for (size_t i = keep / 2; i-- > 0;) sift_down(entries, keep, i);
  for (size_t i = keep; i < count; ++i) {
    if (keep == 0 || compare(&entries[i], &entries[0]) >= 0) continue;
    entries[0] = entries[i];
    sift_down(entries, keep, 0);
  }
  qsort(entries, keep, sizeof *entries, compare);
  return keep;
}

int main(int argc, char** argv) {
  long shown = -1;
  if (argc == 4 && strcmp(argv[1], "--lazy") == 0) {
    shown = strtol(argv[2], NULL, 10);
    argv += 2;
    argc -= 2;
  }
  if (argc != 2 || shown == 0 || shown < -1) {
    fputs("usage: vornis-bench-floor [--lazy SHOWN] DIR\n", stderr);
    return 2;
  }
  const int dir_fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    fprintf(stderr, "vornis-bench-floor: %s: %s\n", argv[1], strerror(errno));
    return 1;
  }
  static char block[1 << 20];
  struct entry* entries = NULL;
  size_t count = 0, cap = 0;
  for (;;) {
    const long got = syscall(SYS_getdents64, dir_fd, block, sizeof block);
    if (got < 0) {
      fprintf(stderr, "vornis-bench-floor: %s: %s\n", argv[1], strerror(errno));
      return 1;
    }
    if (got == 0) break;
    for (long at = 0; at < got;) {
      const struct kernel_dirent* d = (const struct kernel_dirent*)(block + at);
      at += d->reclen;
      if (strcmp(d->name, ".") == 0) continue;
      int is_dir = d->type == DT_DIR;
      if (shown < 0 || d->type == DT_UNKNOWN || d->type == DT_LNK) {
        struct stat st;
        if (stat_name(dir_fd, d->name, &st) != 0) continue;
        is_dir = S_ISDIR(st.st_mode);
        size_sum += (int64_t)st.st_size;
      }
      const size_t len = strlen(d->name) + 1;
      names = grow(names, &names_cap, names_used + len, 1);
      memcpy(names + names_used, d->name, len);
      entries = grow(entries, &cap, count + 1, sizeof *entries);
      entries[count].key = key_of(d->name, is_dir);
      entries[count].name = (uint32_t)names_used;
      entries[count].is_dir = (uint32_t)is_dir;
      names_used += len;
      ++count;
    }
  }
  if (shown < 0) {
    qsort(entries, count, sizeof *entries, compare);
  } else {
    const size_t page = first_in_order(entries, count, (size_t)shown);
    for (size_t i = 0; i < page; ++i) {
      struct stat st;
      if (stat_name(dir_fd, names + entries[i].name, &st) == 0) size_sum += (int64_t)st.st_size;
    }
  }
  printf("%zu %s (%lld)\n", count, count ? names + entries[0].name : "", (long long)size_sum);
  close(dir_fd);
  free(entries);
  free(names);
  return 0;
}
