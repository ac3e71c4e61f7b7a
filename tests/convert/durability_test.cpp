// A copy is on the disk before it has its name, and its name is on the disk after: the data is
// flushed before the rename, the directory after it. The calls are watched as they are made.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/convert/convert_fixture.h"

namespace {

// What this test binary asked of the file system, in order, while Watching: "file" and
// "folder" for a flush of a regular file or a directory, "rename NAME" for a rename onto NAME.
bool Watching = false;
std::vector<std::string> Calls;

void Note(std::string what) {
  if (Watching) Calls.push_back(std::move(what));
}

std::string Last(const char* path) {
  const std::string p = path;
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

extern "C" int fsync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) Note(S_ISDIR(st.st_mode) ? "folder" : "file");
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}
extern "C" int fdatasync(int fd) {
  Note("file");
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  return real(fd);
}
extern "C" int renameat(int olddir, const char* from, int newdir, const char* to) {
  Note("rename " + Last(to));
  static const auto real =
      reinterpret_cast<int (*)(int, const char*, int, const char*)>(::dlsym(RTLD_NEXT, "renameat"));
  return real(olddir, from, newdir, to);
}
extern "C" int renameat2(int olddir, const char* from, int newdir, const char* to, unsigned flags) {
  Note("rename " + Last(to));
  static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(
      ::dlsym(RTLD_NEXT, "renameat2"));
  return real(olddir, from, newdir, to, flags);
}

namespace vornis::convert_test {
namespace {

TEST_F(ConvertTest, TheCopyIsFlushedBeforeItsRenameAndItsFolderAfter) {
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "over an older copy" : "a new name");
    const Bytes original = Image("GAME.SMC", mkimage::ImageOfMbit(1, true));
    if (replacing) {
      ASSERT_TRUE(mkimage::WriteFile("GAME.MGD", Bytes(100, 0x55)));
    }
    Calls.clear();
    Watching = true;
    const ConvertResult r = Convert(Request("GAME.SMC", FormatSuperMagicom, FormatMultiGameDoctor));
    Watching = false;
    ASSERT_EQ(r.Outcome, ConvertOutcome::Written);
    EXPECT_EQ(ReadBytes("GAME.MGD"), Bytes(original.begin() + 512, original.end()));
    std::size_t file = Calls.size(), rename = Calls.size(), folder = Calls.size();
    for (std::size_t i = 0; i < Calls.size(); ++i) {
      if (Calls[i] == "file" && file == Calls.size()) file = i;
      if (Calls[i] == "rename GAME.MGD") rename = i;
      if (Calls[i] == "folder" && rename < i) folder = i;
    }
    const std::string seen = testing::PrintToString(Calls);
    ASSERT_LT(rename, Calls.size()) << seen;
    EXPECT_LT(file, rename) << seen;
    EXPECT_LT(folder, Calls.size()) << seen;
    std::remove("GAME.MGD");
  }
}

}  // namespace
}  // namespace vornis::convert_test
