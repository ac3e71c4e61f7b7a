/* The floor for listing a directory, in plain C: the least a program must do before it can
 * show a sorted list of a directory's entries.
 *
 *   full:   read the entries, stat each (following links, as a file browser does), sort them
 *           by name in the browser's order (directories first).
 *   --lazy: read the entries with the file type the directory gives, stat only where it gives
 *           none, sort the same way, then stat the SHOWN entries a first screen needs.
 *
 * Names live in one growing buffer and each entry is a few words, so the memory is about what
 * the names take. Prints how many entries there were and the first name.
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

struct entry {
  size_t name;  /* offset of the name in the name buffer */
  int64_t size; /* -1 until stated */
  int64_t time;
  int directory;
};

static char* names;
static size_t names_used, names_cap;

static char lower(char c) {
  return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

/* Directories first, then case-insensitive in ASCII, then as bytes. */
static int compare(const void* pa, const void* pb) {
  const struct entry *a = pa, *b = pb;
  if (a->directory != b->directory) return a->directory ? -1 : 1;
  const unsigned char* x = (const unsigned char*)names + a->name;
  const unsigned char* y = (const unsigned char*)names + b->name;
  size_t i = 0;
  for (; x[i] && y[i]; ++i) {
    const unsigned char p = (unsigned char)lower((char)x[i]), q = (unsigned char)lower((char)y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  if (x[i] || y[i]) return x[i] ? 1 : -1;
  return strcmp((const char*)x, (const char*)y);
}

static int stat_entry(int dir_fd, struct entry* e) {
  struct stat st;
  const char* name = names + e->name;
  if (fstatat(dir_fd, name, &st, 0) != 0 && fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return -1;
  e->size = (int64_t)st.st_size;
  e->time = (int64_t)st.st_mtim.tv_sec;
  e->directory = S_ISDIR(st.st_mode);
  return 0;
}

static void* grow(void* block, size_t* cap, size_t need, size_t unit) {
  if (need <= *cap) return block;
  size_t cap2 = *cap ? *cap : 4096;
  while (cap2 < need) cap2 *= 2;
  void* bigger = realloc(block, cap2 * unit);
  if (!bigger) {
    fputs("vornis-bench-floor: out of memory\n", stderr);
    exit(1);
  }
  *cap = cap2;
  return bigger;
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
  DIR* dir = opendir(argv[1]);
  if (!dir) {
    fprintf(stderr, "vornis-bench-floor: %s: %s\n", argv[1], strerror(errno));
    return 1;
  }
  const int dir_fd = dirfd(dir);
  struct entry* entries = NULL;
  size_t count = 0, cap = 0;
  const struct dirent* d;
  while ((d = readdir(dir)) != NULL) {
    if (strcmp(d->d_name, ".") == 0) continue;
    const size_t len = strlen(d->d_name) + 1;
    names = grow(names, &names_cap, names_used + len, 1);
    memcpy(names + names_used, d->d_name, len);
    entries = grow(entries, &cap, count + 1, sizeof *entries);
    struct entry* e = &entries[count];
    e->name = names_used;
    e->size = -1;
    e->time = 0;
    e->directory = d->d_type == DT_DIR;
    names_used += len;
    const int typed = d->d_type != DT_UNKNOWN && d->d_type != DT_LNK;
    if ((shown < 0 || !typed) && stat_entry(dir_fd, e) != 0) continue;
    ++count;
  }
  qsort(entries, count, sizeof *entries, compare);
  if (shown > 0) {
    for (size_t i = 0; i < count && i < (size_t)shown; ++i)
      if (entries[i].size < 0) (void)stat_entry(dir_fd, &entries[i]);
  }
  printf("%zu %s\n", count, count ? names + entries[0].name : "");
  closedir(dir);
  free(entries);
  free(names);
  return 0;
}
