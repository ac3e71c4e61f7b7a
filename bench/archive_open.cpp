// Opening an archive of many members in the browser, beside entering a directory of as many
// files: what Enter does before the first screen of the list, in-process, and reading the
// archive's last member, the cases taken in turn in each of several rounds after one untimed
// round (a warm cache for all); medians, and the median of the rounds' ratios.
//   vornis-bench-archive DATA_DIR COUNT [dir|zip|member|walk]
// With a case named, runs only it, five times, and prints nothing (for perf stat, callgrind).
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
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_listing.h"
#include "archive/member_reader.h"
#include "browser/dir_reader.h"
#include "browser/file_list.h"
#include "shell/archive_source.h"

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

// The rounds' times of each case, taken in turn within every round so that a busy moment of the
// machine weighs on all of them alike; one untimed round first (a warm cache for each).
struct Rounds {
  std::vector<std::vector<double>> Ms;

  double Median(std::size_t c) const {
    std::vector<double> v = Ms[c];
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  // The median of the rounds' ratios of case c to case 0.
  double Ratio(std::size_t c) const {
    std::vector<double> r;
    for (std::size_t i = 0; i < Ms[c].size(); ++i) r.push_back(Ms[c][i] / Ms[0][i]);
    std::sort(r.begin(), r.end());
    return r[r.size() / 2];
  }
};

Rounds Paired(const std::vector<std::function<void()>>& cases, int rounds) {
  for (const auto& f : cases) f();
  Rounds out;
  out.Ms.resize(cases.size());
  for (int i = 0; i < rounds; ++i) {
    for (std::size_t c = 0; c < cases.size(); ++c) {
      const auto start = Clock::now();
      cases[c]();
      out.Ms[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: vornis-bench-archive DATA_DIR COUNT [dir|zip|member|walk]\n");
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
  std::size_t dirListed = 0, zipListed = 0;
  const std::string name = fs::path(zip).filename().string();
  // The directory: read (the lazy listing), sorted by name, as Enter on it does.
  const auto enterDirectory = [&] {
    fs::current_path(dir);
    vornis::DirListing l = vornis::ReadDirectory("*", vornis::AttrAll);
    vornis::FileList list;
    list.Assign(std::move(l.Entries));
    list.Sort(byName);
    dirListed = list.Size();
  };
  // The archive: listed from its own records, its top folder made, sorted by name.
  const auto enterZip = [&] {
    fs::current_path(data);
    auto source = vornis::OpenArchive(vornis::FileEntry{name, vornis::AttrArchive, 0, 0, 1});
    vornis::FileList list;
    list.Assign(source->List(""));
    list.Sort(byName);
    zipListed = list.Size();
  };
  // Its last member opened and read whole, as F3 or C on it reads it: straight to its bytes,
  // and through libarchive's walk over every header before it (the reference).
  const vornis::ArchiveListing listing = vornis::ListArchive(zip);
  if (listing.Members.empty()) {
    std::fprintf(stderr, "vornis-bench-archive: %s lists no member\n", zip.c_str());
    return 1;
  }
  vornis::ArchiveMember walked = listing.Members.back();
  walked.Zip = vornis::ZipPlace{};
  std::int64_t read = 0;
  const auto readMember = [&](const vornis::ArchiveMember& m) {
    vornis::MemberReader reader;
    read = 0;
    if (!reader.Open(zip, listing.Identity, m)) return;
    std::uint8_t buffer[1 << 16];
    for (long n; (n = reader.Read(buffer, sizeof buffer)) > 0;) read += n;
  };
  const auto lastMember = [&] { readMember(listing.Members.back()); };
  const auto lastWalked = [&] { readMember(walked); };
  const std::vector<std::function<void()>> cases = {enterDirectory, enterZip, lastMember,
                                                    lastWalked};
  // One case alone, many times over, for an instruction count (perf stat, callgrind).
  if (argc == 4) {
    const std::string only = argv[3];
    const char* names[] = {"dir", "zip", "member", "walk"};
    for (std::size_t c = 0; c < cases.size(); ++c) {
      if (only != names[c]) continue;
      for (int i = 0; i < 5; ++i) cases[c]();
      return 0;
    }
    std::fprintf(stderr, "vornis-bench-archive: no case %s (dir, zip, member, walk)\n",
                 only.c_str());
    return 2;
  }
  const Rounds r = Paired(cases, 7);
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("\n## Opening %d entries\n\n", count);
  std::printf("| case | entries listed | median ms | ratio |\n|---|---|---|---|\n");
  std::printf("| a directory of %d files (read, sorted by name) | %zu | %.1f | 1.00 |\n", count,
              dirListed, r.Median(0));
  std::printf(
      "| a zip of %d members (listed, folders made, sorted by name) | %zu | %.1f | %.2f |\n", count,
      zipListed, r.Median(1), r.Ratio(1));
  std::printf("| its last member, opened and read whole (%lld bytes) | 1 | %.2f | %.3f |\n",
              static_cast<long long>(read), r.Median(2), r.Ratio(2));
  std::printf("| the same through libarchive, every header before it walked | 1 | %.1f | %.2f |\n",
              r.Median(3), r.Ratio(3));
  std::printf("\nPeak memory of the process (both cases): %ld KiB.\n", usage.ru_maxrss);
  return 0;
}
