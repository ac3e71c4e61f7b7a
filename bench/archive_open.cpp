// Opening an archive of many members in the browser, beside entering a directory of as many
// files: what Enter does before the first screen of the list, in-process, the median of several
// rounds after one untimed round (a warm cache for both).
//   vornis-bench-archive DATA_DIR COUNT
// Makes DATA_DIR/zip-COUNT.zip (COUNT stored members of 16 bytes, named as the directory
// bench's files are) when missing and reads DATA_DIR/dir-COUNT, which run.sh makes. Prints
// the section of the benchmark table.

#include <archive.h>
#include <archive_entry.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_listing.h"
#include "shell/archive_source.h"
#include "ui/browser/dir_reader.h"
#include "ui/browser/file_list.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool MakeZip(const std::string& path, int count) {
  struct archive* a = archive_write_new();
  bool ok = archive_write_set_format_zip(a) == ARCHIVE_OK &&
            archive_write_set_options(a, "zip:compression=store") == ARCHIVE_OK &&
            archive_write_open_filename(a, (path + ".part").c_str()) == ARCHIVE_OK;
  const char data[16] = "vornis member..";
  for (int i = 0; ok && i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%07d.SMC", i);
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name);
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, sizeof data);
    ok = archive_write_header(a, e) == ARCHIVE_OK &&
         archive_write_data(a, data, sizeof data) == static_cast<la_ssize_t>(sizeof data);
    archive_entry_free(e);
  }
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok && ::rename((path + ".part").c_str(), path.c_str()) == 0;
}

template <typename F>
double MedianMs(F f, int rounds) {
  f();  // untimed: a warm cache
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vornis-bench-archive DATA_DIR COUNT\n");
    return 2;
  }
  const std::string data = fs::absolute(argv[1]).string();
  const int count = std::stoi(argv[2]);
  const std::string dir = data + "/dir-" + std::to_string(count);
  const std::string zip = data + "/zip-" + std::to_string(count) + ".zip";
  if (!fs::exists(zip) && !MakeZip(zip, count)) {
    std::fprintf(stderr, "vornis-bench-archive: cannot make %s\n", zip.c_str());
    return 1;
  }
  const vornis::SortOrder byName{vornis::SortKey::Name, false};
  std::size_t listed = 0;
  // The directory: read (the lazy listing), sorted by name, as Enter on it does.
  fs::current_path(dir);
  const double dirMs = MedianMs(
      [&] {
        vornis::DirListing l = vornis::ReadDirectory("*", vornis::AttrAll);
        vornis::FileList list;
        list.Assign(std::move(l.Entries));
        list.Sort(byName);
        listed = list.Size();
      },
      5);
  const std::size_t dirListed = listed;
  // The archive: listed from its own headers, its top folder made, sorted by name.
  fs::current_path(data);
  const std::string name = fs::path(zip).filename().string();
  const double zipMs = MedianMs(
      [&] {
        auto source = vornis::OpenArchive(vornis::FileEntry{name, vornis::AttrArchive, 0, 0, 1});
        vornis::FileList list;
        list.Assign(source->List(""));
        list.Sort(byName);
        listed = list.Size();
      },
      5);
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("\n## Opening %d entries\n\n", count);
  std::printf("| case | entries listed | median ms | ratio |\n|---|---|---|---|\n");
  std::printf("| a directory of %d files (read, sorted by name) | %zu | %.1f | 1.00 |\n", count,
              dirListed, dirMs);
  std::printf(
      "| a zip of %d members (listed, folders made, sorted by name) | %zu | %.1f | %.2f |\n", count,
      listed, zipMs, zipMs / dirMs);
  std::printf("\nPeak memory of the process (both cases): %ld KiB.\n", usage.ru_maxrss);
  return 0;
}
