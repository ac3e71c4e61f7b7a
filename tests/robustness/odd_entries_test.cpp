// Entries that are not plain image files, or stop being what the listing said, each tried in
// the information window and with C. Every one must end in a designed outcome: a format line,
// the error box or the dialog, or the file-error report with its code; never a hang.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/key_code.h"
#include "tests/robustness/robust_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/mkimage/image_builder.h"

namespace vornis::robust {
namespace {

namespace fs = std::filesystem;

// The entry is always called ENTRY.SMC (or ENTRY/ for a directory) and sorts after "..".
constexpr const char* Entry = "ENTRY.SMC";

bool Image(std::int64_t size, bool header) {
  mkimage::ImageRecipe recipe = mkimage::ImageOfMbit(1, header);
  recipe.Size = size;
  return mkimage::WriteImage(Entry, recipe);
}

bool Socket() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", Entry);
  const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

bool Sparse4GiB() {
  mkimage::ImageRecipe recipe = mkimage::ImageOfMbit(1, true);
  recipe.Size = (std::int64_t{1} << 32) + 512;
  recipe.Sparse = true;
  return mkimage::WriteImage(Entry, recipe);
}

enum class OnC { Dialog, ErrorBox };

struct OddCase {
  const char* what;
  std::function<bool()> make;  // false: this system cannot make it (the case is skipped)
  std::string format;          // what the information window's format line says
  OnC onC;
  // Done at the first wait, after the list is on the screen and before the entry is used.
  std::function<void()> afterListing = nullptr;
  std::string sizeLine = "";  // the File Size line, when it matters
  // Not empty: what the entry became is not what was listed, and both keys show this box's
  // title in place of the window or the dialog.
  std::string notAsListed = "";
};

void PrintTo(const OddCase& c, std::ostream* os) {
  *os << c.what;
}

const std::vector<OddCase>& OddCases() {
  static const std::vector<OddCase> cases = {
      {"FIFO", [] { return ::mkfifo(Entry, 0644) == 0; }, "Not an image", OnC::ErrorBox},
      {"socket", Socket, "Not an image", OnC::ErrorBox},
      {"link to a character device", [] { return ::symlink("/dev/null", Entry) == 0; },
       "Not an image", OnC::ErrorBox},
      {"character device node", [] { return ::mknod(Entry, S_IFCHR | 0666, makedev(1, 5)) == 0; },
       "Not an image", OnC::ErrorBox},
      {"dangling link", [] { return ::symlink("nowhere", Entry) == 0; }, "Not an image",
       OnC::ErrorBox},
      {"link loop", [] { return ::symlink(Entry, Entry) == 0; }, "Not an image", OnC::ErrorBox},
      {"zero bytes", [] { return Image(0, false); }, "Not an image", OnC::ErrorBox},
      {"32767 bytes", [] { return Image(32767, false); }, "Not an image", OnC::ErrorBox},
      {"32768 bytes, headerless", [] { return Image(32768, false); }, "MGD/Binary", OnC::Dialog},
      // Whole kilobytes: a headerless image, whatever bytes 17..32 hold.
      {"32768 bytes, header sum 0", [] { return Image(32768, true); }, "MGD/Binary", OnC::Dialog},
      {"33279 bytes", [] { return Image(33279, true); }, "Not an image", OnC::ErrorBox},
      {"33280 bytes, headered", [] { return Image(33280, true); }, "Super Magicom", OnC::Dialog},
      {"4 GiB + 512 sparse", Sparse4GiB, "Super Magicom", OnC::Dialog, nullptr,
       "   File Size: 4294967808 bytes"},
      // Gone or changed since the list showed it: said so, rather than read as "Not an image"
      // with the old size.
      {"vanished after listing", [] { return Image(131584, true); }, "", OnC::ErrorBox,
       [] { ::unlink(Entry); }, "", " File Gone: "},
      {"shrunk after listing", [] { return Image(131584, true); }, "", OnC::ErrorBox,
       [] { (void)::truncate(Entry, 16384); }, "", " File Changed: "},
      {"emptied after listing", [] { return Image(131584, true); }, "", OnC::ErrorBox,
       [] { (void)::truncate(Entry, 0); }, "", " File Changed: "},
      {"became a FIFO after listing", [] { return Image(131584, true); }, "", OnC::ErrorBox,
       [] { (void)(::unlink(Entry) == 0 && ::mkfifo(Entry, 0644) == 0); }, "", " File Changed: "},
      {"rewritten in place after listing", [] { return Image(131584, true); }, "", OnC::ErrorBox,
       [] {
         const timespec later[2] = {{0, UTIME_OMIT}, {4102444800, 0}};  // 2100-01-01
         (void)::utimensat(AT_FDCWD, Entry, later, 0);
       },
       "", " File Changed: "},
      {"became a directory after listing", [] { return Image(131584, true); }, "", OnC::ErrorBox,
       [] { (void)(::unlink(Entry) == 0 && ::mkdir(Entry, 0755) == 0); }, "", " File Changed: "},
  };
  return cases;
}

// The box in place of the window: its title, the entry named, the way to a fresh list.
void ExpectNotAsListed(const Screen& screen, const std::string& title) {
  const std::string dump = screen.Dump();
  EXPECT_NE(dump.find(title), std::string::npos) << dump;
  const std::string line = title == " File Gone: " ? "ENTRY.SMC is no longer there"
                                                   : "ENTRY.SMC changed since it was listed";
  EXPECT_NE(dump.find(line + " (Ctrl+R reads the folder again)"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("File Format:"), std::string::npos) << dump;
}

class OddEntries : public ::testing::TestWithParam<OddCase> {
 protected:
  void SetUp() override {
    if (!GetParam().make()) GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
  }

  ProgramRun Run(std::vector<int> keys) {
    HookedToolkit tk;
    tk.Console.Push(KeyRight);  // from ".." to the entry
    for (int k : keys) tk.Console.Push(k);
    bool done = false;
    tk.Console.OnWait = [&] {
      if (!done && GetParam().afterListing) GetParam().afterListing();
      done = true;
    };
    return RunProgramOn(tk.Console);
  }

  test::TempDir dir;
};

TEST_P(OddEntries, InformationWindowShowsADesignedFormatLine) {
  const OddCase& c = GetParam();
  const ProgramRun r = Run({KeyEnter});
  EXPECT_EQ(r.exitCode, -1) << "the program ended";
  EXPECT_EQ(UnsafeCell(r.screen), "");
  if (!c.notAsListed.empty()) {
    ExpectNotAsListed(r.screen, c.notAsListed);
    // F3 reads the entry as Enter does, and gets the same box: the entry made again first.
    std::error_code ec;
    fs::remove_all(Entry, ec);
    ASSERT_TRUE(c.make());
    const ProgramRun details = Run({KeyFunction(3)});
    EXPECT_EQ(details.exitCode, -1) << "the program ended";
    ExpectNotAsListed(details.screen, c.notAsListed);
    return;
  }
  EXPECT_TRUE(r.screen.Text(26, 64, 13).starts_with(" File Format: " + c.format))
      << r.screen.Dump();
  if (!c.sizeLine.empty()) {
    EXPECT_TRUE(r.screen.Text(26, 64, 12).starts_with(c.sizeLine)) << r.screen.Dump();
  }
}

TEST_P(OddEntries, ConvertShowsTheDialogOrTheErrorBoxAndWritesNothing) {
  const OddCase& c = GetParam();
  const std::vector<std::string> before = Entries();
  const ProgramRun r = Run({'C'});
  EXPECT_EQ(r.exitCode, -1) << "the program ended";
  if (!c.notAsListed.empty()) {
    ExpectNotAsListed(r.screen, c.notAsListed);
    EXPECT_EQ(r.screen.Dump().find(" Convert"), std::string::npos) << r.screen.Dump();
    return;
  }
  const bool box = r.screen.Dump().find(" Convert Error: ") != std::string::npos;
  const bool dialog = r.screen.RowText(5).find(" Convert: ENTRY.SMC") != std::string::npos;
  EXPECT_EQ(box, c.onC == OnC::ErrorBox) << r.screen.Dump();
  EXPECT_EQ(dialog, c.onC == OnC::Dialog) << r.screen.Dump();
  if (!c.afterListing) {
    EXPECT_EQ(Entries(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(, OddEntries, ::testing::ValuesIn(OddCases()),
                         [](const ::testing::TestParamInfo<OddCase>& p) {
                           return CaseName(p.param.what);
                         });

}  // namespace
}  // namespace vornis::robust
