// Loaded into the program by the rename tests (LD_PRELOAD) to stage what a test cannot time:
//   VORNIS_SHIM_NO_NOREPLACE=1  renameat2 fails with EINVAL, as on a file system that cannot
//                               refuse to replace;
//   VORNIS_SHIM_RACE=1          just before a rename, a file takes the new name, as another
//                               program might;
//   VORNIS_SHIM_LOOK=NAME, VORNIS_SHIM_SWAP=FROM:TO
//                               the first time the program looks at a path ending in NAME, FROM
//                               is moved over TO (the file it read swapped for another).
// Each thing staged leaves a file VORNIS_SHIM_DONE.<what> behind, so the test knows it happened.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void Done(const char* what) {
  const char* base = getenv("VORNIS_SHIM_DONE");
  if (base == NULL) return;
  char path[4096];
  snprintf(path, sizeof path, "%s.%s", base, what);
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
}

static int EndsIn(const char* path, const char* name) {
  const size_t p = strlen(path), n = strlen(name);
  return n > 0 && p >= n && strcmp(path + p - n, name) == 0;
}

static void Looked(const char* path) {
  static int swapped = 0;
  const char* look = getenv("VORNIS_SHIM_LOOK");
  const char* swap = getenv("VORNIS_SHIM_SWAP");
  if (swapped || look == NULL || swap == NULL || path == NULL || !EndsIn(path, look)) return;
  swapped = 1;
  char from[4096];
  snprintf(from, sizeof from, "%s", swap);
  char* to = strchr(from, ':');
  if (to == NULL) return;
  *to++ = '\0';
  int (*real)(const char*, const char*) =
      (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  if (real(from, to) == 0) Done("swap");
}

static void Race(const char* newPath) {
  if (getenv("VORNIS_SHIM_RACE") == NULL) return;
  const int fd = open(newPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, "raced", 5) == 5) Done("race");
  close(fd);
}

int renameat2(int olddir, const char* oldPath, int newdir, const char* newPath, unsigned flags) {
  Race(newPath);
  if (getenv("VORNIS_SHIM_NO_NOREPLACE") != NULL) {
    Done("einval");
    errno = EINVAL;
    return -1;
  }
  int (*real)(int, const char*, int, const char*, unsigned) =
      (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
  return real(olddir, oldPath, newdir, newPath, flags);
}

int link(const char* oldPath, const char* newPath) {
  Done("link");
  int (*real)(const char*, const char*) =
      (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "link");
  return real(oldPath, newPath);
}

int lstat(const char* path, struct stat* st) {
  Looked(path);
  int (*real)(const char*, struct stat*) =
      (int (*)(const char*, struct stat*))dlsym(RTLD_NEXT, "lstat");
  return real(path, st);
}
int stat(const char* path, struct stat* st) {
  Looked(path);
  int (*real)(const char*, struct stat*) =
      (int (*)(const char*, struct stat*))dlsym(RTLD_NEXT, "stat");
  return real(path, st);
}
int fstatat(int dir, const char* path, struct stat* st, int flags) {
  Looked(path);
  int (*real)(int, const char*, struct stat*, int) =
      (int (*)(int, const char*, struct stat*, int))dlsym(RTLD_NEXT, "fstatat");
  return real(dir, path, st, flags);
}
int statx(int dir, const char* path, int flags, unsigned mask, struct statx* st) {
  Looked(path);
  int (*real)(int, const char*, int, unsigned, struct statx*) =
      (int (*)(int, const char*, int, unsigned, struct statx*))dlsym(RTLD_NEXT, "statx");
  return real(dir, path, flags, mask, st);
}
int faccessat(int dir, const char* path, int mode, int flags) {
  Looked(path);
  int (*real)(int, const char*, int, int) =
      (int (*)(int, const char*, int, int))dlsym(RTLD_NEXT, "faccessat");
  return real(dir, path, mode, flags);
}
int lstat64(const char* path, struct stat64* st) {
  Looked(path);
  int (*real)(const char*, struct stat64*) =
      (int (*)(const char*, struct stat64*))dlsym(RTLD_NEXT, "lstat64");
  return real(path, st);
}
int stat64(const char* path, struct stat64* st) {
  Looked(path);
  int (*real)(const char*, struct stat64*) =
      (int (*)(const char*, struct stat64*))dlsym(RTLD_NEXT, "stat64");
  return real(path, st);
}
int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
  Looked(path);
  int (*real)(int, const char*, struct stat64*, int) =
      (int (*)(int, const char*, struct stat64*, int))dlsym(RTLD_NEXT, "fstatat64");
  return real(dir, path, st, flags);
}
