#pragma once
// Shared by the browser's tests: a fresh temporary directory as the working directory for each
// test, small makers of entries, and a run of the browser over a key script.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "browser/file_browser.h"
#include "tests/support/child_process.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "ui/screen_writer.h"

namespace vornis::browser_test {

class TempDirTest : public ::testing::Test {
 public:
  static void MakeFile(const std::string& name, std::size_t size = 0) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    const std::string bytes(size, 'x');
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  static void MakeDir(const std::string& name) { ASSERT_EQ(mkdir(name.c_str(), 0755), 0) << name; }
  static void SetMtime(const std::string& name, std::time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  }

 protected:
  std::string Dir() const { return dir_.Path().string(); }

 private:
  test::TempDir dir_;  // the working directory while the test runs
};

// Runs check() in a child process that is not root (so permission bits hold), or right here
// when the tests already run as an ordinary user. True when check() returned true.
inline bool AsOrdinaryUser(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  const test::ChildResult r = test::RunInChild([&] {
    if (!test::BecomeNobody()) _exit(2);
    _exit(check() ? 0 : 1);
  });
  return r.exitCode == 0;
}

// Browses until the script runs out; the browser is then left where the keys took it.
// Returns true when browsing ended by itself (a key that ends browsing).
inline bool BrowseUntilDone(FileBrowser& browser) {
  try {
    browser.Browse();
    return true;
  } catch (const test::ScriptExhausted&) {
    return false;
  }
}

// The browser as the program sets it up, over the current directory.
inline void SetUpBrowser(FileBrowser& b) {
  b.Create();
  b.LoadDirectory("*.*", AttrAll);
  b.SortList({SortKey::Name, false});
  b.PlaceWindow(1, 2, 80, 23, FrameStyle::Double);
  b.SetMoveArea(1, 2, 80, 23);
}

}  // namespace vornis::browser_test
