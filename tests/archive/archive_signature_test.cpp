// The archive test fed from a pass over the file (ArchiveSignatureScan) against the one that
// reads the file itself (MayBeArchive): the same answer for every file, however the pass cuts
// the bytes, above all a zip end record cut between two pieces.
#include "archive/archive_signature.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/posix_io.h"
#include "tests/support/temp_dir.h"

namespace vornis {
namespace {

using Bytes = std::vector<unsigned char>;

// What the pass says: the start, then every byte fed in pieces of the given lengths (in turn).
struct ScanResult {
  bool Start = false;
  bool ZipEnd = false;
  bool MayBe() const { return Start || ZipEnd; }
};
ScanResult Scanned(const Bytes& file, const std::vector<std::size_t>& pieces) {
  const auto size = static_cast<std::int64_t>(file.size());
  ArchiveSignatureScan scan(size);
  const std::size_t start = std::min(file.size(), ArchiveSignatureScan::StartBytes);
  ScanResult r;
  r.Start = scan.StartMayBe(std::span(file).first(start));
  std::size_t at = 0;
  for (std::size_t i = 0; at < file.size(); ++i) {
    const std::size_t n = std::min(file.size() - at, pieces[i % pieces.size()]);
    scan.Feed(static_cast<std::int64_t>(at), std::span(file).subspan(at, n));
    at += n;
  }
  r.ZipEnd = scan.FoundZipEnd();
  return r;
}

// The end record looked for one place at a time: anywhere in the last 128 KiB (the whole of a
// file no longer).
bool ZipEndByteByByte(const Bytes& file) {
  const std::size_t tail = file.size() <= 131072 ? 0 : file.size() - 131072;
  for (std::size_t i = tail; i + 4 <= file.size(); ++i) {
    const unsigned char* p = file.data() + i;
    if (p[0] == 'P' && p[1] == 'K' &&
        ((p[2] == 5 && p[3] == 6) || (p[2] == 6 && (p[3] == 6 || p[3] == 7))))
      return true;
  }
  return false;
}

bool Read(const test::TempDir& dir, const Bytes& file) {
  EXPECT_TRUE(dir.AddFile("f", std::string(file.begin(), file.end())));
  UniqueFd fd(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
  return MayBeArchive(fd.Get(), static_cast<std::int64_t>(file.size()));
}

void Put(Bytes& file, std::size_t at, std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

TEST(ArchiveSignature, TheScanOfAPassSaysWhatReadingTheFileSays) {
  test::TempDir dir;
  std::mt19937 random(77);
  const auto noise = [&](std::size_t size) {
    Bytes b(size);
    for (auto& c : b) c = static_cast<unsigned char>(random());
    if (size >= 2) b[0] = b[1] = 0x11;  // no signature by chance
    if (size >= 512) b[148] = 'x';      // nor a tar header
    return b;
  };
  struct Case {
    std::string what;
    Bytes file;
  };
  std::vector<Case> cases;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{3}, std::size_t{600}, std::size_t{32773}, std::size_t{32774},
        std::size_t{65536}, std::size_t{131072}, std::size_t{131073}, std::size_t{200000},
        std::size_t{400000}}) {
    const std::string at = " of " + std::to_string(size) + " bytes";
    cases.push_back({"noise" + at, noise(size)});
    if (size >= 4) {
      Bytes start = noise(size);
      Put(start, 0, "PK");
      cases.push_back({"a zip's signature" + at, start});
      Bytes zeros = noise(size);
      std::fill_n(zeros.begin(), std::min<std::size_t>(size, 512), 0);
      cases.push_back({"a block of zeros" + at, zeros});
    }
    if (size >= 32774) {
      Bytes iso = noise(size);
      Put(iso, 32769, "CD001");
      cases.push_back({"an ISO descriptor" + at, iso});
    }
    // An end record at every place near the tail's start, the pieces' seams and the end, in
    // each of its forms.
    const std::int64_t tail = size <= 131072 ? 0 : static_cast<std::int64_t>(size) - 131072;
    for (const std::string_view record :
         {std::string_view("PK\5\6"), std::string_view("PK\6\6"), std::string_view("PK\6\7")}) {
      std::vector<std::int64_t> places = {tail - 3,
                                          tail - 2,
                                          tail - 1,
                                          tail,
                                          tail + 1,
                                          static_cast<std::int64_t>(size) - 4,
                                          static_cast<std::int64_t>(size) - 3};
      for (const std::int64_t seam : {65536, 4096, 7, 2})
        for (std::int64_t p = tail + seam - 3; p <= tail + seam; ++p) places.push_back(p);
      for (const std::int64_t p : places) {
        if (p < 2 || p + static_cast<std::int64_t>(record.size()) > static_cast<std::int64_t>(size))
          continue;
        Bytes file = noise(size);
        Put(file, static_cast<std::size_t>(p), record);
        cases.push_back({"an end record at " + std::to_string(p) + at, file});
      }
    }
    // Near misses everywhere: 'P's, "PK"s and records cut one byte short, at every offset of
    // the wide steps.
    if (size >= 8) {
      Bytes misses = noise(size);
      for (std::size_t i = 2; i + 4 <= size; i += 5 + i % 7) {
        const char* miss[] = {"PPPP", "PK\5\5", "PK\6\5", "PKPK", "KPK\5"};
        Put(misses, i, std::string_view(miss[i % 5], 4));
      }
      cases.push_back({"near misses" + at, misses});
      Bytes late = misses;
      Put(late, size - 4, "PK\6\7");
      cases.push_back({"near misses, then a record at the end" + at, late});
    }
    // Almost a record.
    if (size >= 8) {
      Bytes almost = noise(size);
      Put(almost, size - 8, "PK\5\7PK\7\6");
      cases.push_back({"nearly an end record" + at, almost});
    }
  }
  const std::vector<std::vector<std::size_t>> cuts = {
      {65536}, {4096}, {1}, {2}, {3}, {7, 1, 65536}, {131072 + 5}, {1, 2, 3, 5, 8, 13, 21}};
  int archives = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool expected = Read(dir, c.file);
    archives += expected;
    for (const auto& pieces : cuts) {
      const ScanResult r = Scanned(c.file, pieces);
      EXPECT_EQ(r.MayBe(), expected);
      EXPECT_EQ(r.ZipEnd, ZipEndByteByByte(c.file));
    }
  }
  EXPECT_GT(archives, 100);  // the cases do hold archives, and not only those
  EXPECT_LT(archives, static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace vornis
