/* The floor for `vornis patch`, in plain C: what a program must do at the least to give the
 * same result, less the patching itself: read the image and the patch whole, write the image's
 * bytes to a temporary file beside OUT, make it durable, rename it to OUT and make the new name
 * durable too.
 *
 * Usage: vornis-bench-patch-floor IMAGE PATCH OUT
 */

#define _GNU_SOURCE
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned char* ReadWhole(const char* path, size_t* size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NULL;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return NULL;
  }
  unsigned char* data = malloc((size_t)st.st_size + 1);
  size_t got = 0;
  while (data != NULL && got < (size_t)st.st_size) {
    const ssize_t n = read(fd, data + got, (size_t)st.st_size - got);
    if (n <= 0) {
      free(data);
      data = NULL;
      break;
    }
    got += (size_t)n;
  }
  close(fd);
  *size = got;
  return data;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fputs("usage: vornis-bench-patch-floor IMAGE PATCH OUT\n", stderr);
    return 2;
  }
  size_t imageSize = 0, patchSize = 0;
  unsigned char* image = ReadWhole(argv[1], &imageSize);
  unsigned char* patch = ReadWhole(argv[2], &patchSize);
  if (image == NULL || patch == NULL) return 1;
  char temp[4096], dirPath[4096];
  if (snprintf(temp, sizeof temp, "%s.floor-tmp", argv[3]) >= (int)sizeof temp) return 1;
  snprintf(dirPath, sizeof dirPath, "%s", argv[3]);
  const int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  for (size_t at = 0; at < imageSize;) {
    const ssize_t n = write(out, image + at, imageSize - at);
    if (n <= 0) return 1;
    at += (size_t)n;
  }
  if (fsync(out) != 0 || close(out) != 0 || rename(temp, argv[3]) != 0) return 1;
  const int dir = open(dirname(dirPath), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  free(image);
  free(patch);
  return 0;
}
