// The floor for listing a directory: the least any program must do before it can show a
// sorted list of a directory's entries. Reads the entries, stats each (following links, as a
// file browser does) and sorts them by name in the browser's order, then prints how many there
// were and the first name.
//
// Usage: vornis-bench-floor DIR

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string Name;
  std::int64_t Size;
  std::int64_t Time;
  bool Directory;
};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive in ASCII first, then as bytes.
bool NameBefore(const Entry& a, const Entry& b) {
  const std::size_t n = std::min(a.Name.size(), b.Name.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = Lower(a.Name[i]), y = Lower(b.Name[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.Name.size() != b.Name.size()) return a.Name.size() < b.Name.size();
  return a.Name < b.Name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vornis-bench-floor DIR\n", stderr);
    return 2;
  }
  DIR* dir = ::opendir(argv[1]);
  if (!dir) {
    std::fprintf(stderr, "vornis-bench-floor: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const int dirFd = ::dirfd(dir);
  std::vector<Entry> entries;
  while (const dirent* d = ::readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0) continue;
    struct stat st {};
    if (::fstatat(dirFd, d->d_name, &st, 0) != 0 &&
        ::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    entries.push_back({d->d_name, st.st_size, st.st_mtim.tv_sec, S_ISDIR(st.st_mode)});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), NameBefore);
  std::printf("%zu %s\n", entries.size(), entries.empty() ? "" : entries.front().Name.c_str());
  return 0;
}
