#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "tests/cart/probe_fixture.h"

namespace vornis::test {
namespace {

using mkimage::ImageRecipe;
using SumBytes = std::array<std::uint8_t, 16>;

class ProbeTest : public ProbeFixture {};

TEST_F(ProbeTest, RefusesTheParentAndOddSizesWithoutReading) {
  // Each of these names a file that would probe as an image if it were read.
  WriteImage("GAME.SMC", Small());
  ImageRecipe odd = Small();
  odd.Size = 32768 + 1;
  WriteImage("ODD.SMC", odd);
  struct Case {
    FileEntry entry;
  } cases[] = {
      {Entry("..", 4096)},        {Entry("ODD.SMC", odd.Size)},
      {Entry("GAME.SMC", 1000)},  // the listing's size decides, not the file's
      {Entry("GAME.SMC", 32767)}, {Entry("GAME.SMC", 33279)},
      {Entry("GAME.SMC", 33024)},  // whole 256-byte units are not enough
      {Entry("GAME.SMC", -512)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.Name + " " + std::to_string(c.entry.Size));
    ExpectNotAnImage(c.entry);
  }
}

// Only ".." itself is the parent; other names that begin with two dots are files.
TEST_F(ProbeTest, NamesBeginningWithTwoDotsAreFiles) {
  for (const char* name : {"..GAME.SMC", "...SMC", "..."}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Probe(WriteImage(name, Small())));
    EXPECT_EQ(CartInfo.RomName.str(), Small().Name);
  }
}

TEST_F(ProbeTest, TheEmptyDirectoryPlaceholderIsNotAFile) {
  WriteImage(NoFilesName, Small());
  ExpectNotAnImage(NoFilesPlaceholder());
  // A real file of that name is probed like any other.
  EXPECT_TRUE(Probe(Entry(NoFilesName, 32768)));
}

TEST_F(ProbeTest, FilesTooShortForTheHeaderAreNotImages) {
  const SumBytes zeros{};
  struct Case {
    const char* what;
    std::int64_t fileSize;
    std::optional<std::int64_t> listedSize;  // when the listing is out of date
    bool headerSumZero;
    bool image;
  } cases[] = {
      {"empty", 0, {}, false, false},
      {"one unit", 512, {}, false, false},
      {"headerless, one unit short", 32256, {}, false, false},
      {"smallest headerless", 32768, {}, false, true},
      // Whole kilobytes: no copier header, so the header fits.
      {"32768 bytes summing to 0", 32768, {}, true, true},
      {"smallest headered", 33280, {}, true, true},
      {"ends inside the name field", 0x7FC0 + 10, 32768, false, false},
      {"ends inside the summed bytes", 20, 1 << 20, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageRecipe recipe;
    recipe.Size = c.fileSize;
    recipe.CopierHeader = c.headerSumZero && c.fileSize % 1024 == 512;
    if (c.headerSumZero) recipe.HeaderSumBytes = zeros;
    FileEntry entry = WriteImage("SHORT.SMC", recipe);
    if (c.listedSize) entry.Size = *c.listedSize;
    if (c.image) {
      EXPECT_TRUE(Probe(entry));
      EXPECT_EQ(CartInfo.RomName.str(), recipe.Name);
    } else {
      ExpectNotAnImage(entry);
    }
  }
}

TEST_F(ProbeTest, AnythingButARegularFileIsNotAnImage) {
  ASSERT_EQ(::mkdir("GAMES.SMC", 0755), 0);
  // A FIFO with no writer: opening it must not wait for one.
  ASSERT_EQ(::mkfifo("PIPE.SMC", 0644), 0);
  // A device that reads as endless zeros would pass every test but the file-type one.
  ASSERT_EQ(::symlink("/dev/zero", "ZERO.SMC"), 0);
  ASSERT_EQ(::symlink("NOWHERE.SMC", "DANGLING.SMC"), 0);
  ASSERT_EQ(::symlink("LOOP.SMC", "LOOP.SMC"), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, "SOCKET.SMC");
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  for (const char* name : {"GAMES.SMC", "PIPE.SMC", "ZERO.SMC", "DANGLING.SMC", "LOOP.SMC",
                           "SOCKET.SMC", "GONE.SMC"}) {
    SCOPED_TRACE(name);
    ExpectNotAnImage(Entry(name, 0));
  }
  ::close(sock);
}

// Opens of a file, seen through inotify: whether the probe opened it at all.
class OpenWatch {
 public:
  explicit OpenWatch(const char* name) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, name, IN_OPEN | IN_ACCESS), 0) << name;
  }
  ~OpenWatch() { ::close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  // Events are queued while the open runs, so none waiting means none happened.
  bool Opened() const {
    alignas(inotify_event) char buffer[4096];
    return ::read(fd_, buffer, sizeof buffer) > 0;
  }

 private:
  int fd_;
};

// Opening and closing a FIFO kills the process that writes into it (SIGPIPE); the probe must
// decide from stat and leave it alone.
TEST_F(ProbeTest, AFifoIsNeverOpenedAndItsWriterLivesOn) {
  ASSERT_EQ(::mkfifo("PIPE.SMC", 0644), 0);
  const OpenWatch watch("PIPE.SMC");
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    const int fd = ::open("PIPE.SMC", O_WRONLY);  // waits for a reader
    const char text[] = "alive";
    ::_exit(fd >= 0 && ::write(fd, text, 5) == 5 ? 0 : 1);
  }
  ExpectNotAnImage(Entry("PIPE.SMC", 32768));
  const bool opened = watch.Opened();
  if (opened) ::kill(writer, SIGKILL);
  EXPECT_FALSE(opened) << "the probe opened the FIFO";
  if (!opened) {
    // The writer still waits for its reader: be it, and it writes and ends well.
    const int fd = ::open("PIPE.SMC", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char got[8] = {};
    EXPECT_EQ(::read(fd, got, sizeof got), 5);
    EXPECT_STREQ(got, "alive");
    ::close(fd);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  if (!opened) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// What stat tells is enough: a file too short for the cartridge header's fields is not read.
TEST_F(ProbeTest, AFileTooShortForTheHeaderIsNotOpened) {
  struct Case {
    const char* what;
    std::int64_t size;
    std::int64_t listed;
  } cases[] = {
      {"one unit", 512, 512},
      {"ends inside the name field, listed whole", 0x7FC0 + 10, 32768},
      {"shorter than the summed bytes, listed as 1 MiB", 20, 1 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageRecipe recipe;
    recipe.Size = c.size;
    FileEntry entry = WriteImage("SHORT.SMC", recipe);
    entry.Size = c.listed;
    const OpenWatch watch("SHORT.SMC");
    ExpectNotAnImage(entry);
    EXPECT_FALSE(watch.Opened());
  }
}

// A procfs file reports size 0 and still yields data: the size stat gives is the one that
// counts, so it is not an image, whatever the listing claimed.
TEST_F(ProbeTest, AFileThatYieldsMoreThanItsSizeIsReadOnlyToItsSize) {
  const char* found = nullptr;
  for (const char* candidate : {"/proc/self/smaps", "/proc/kallsyms", "/proc/self/maps"}) {
    struct stat st {};
    if (::stat(candidate, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) continue;
    const int fd = ::open(candidate, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::vector<char> bytes(0x8000);
    std::size_t got = 0;
    for (ssize_t r; got < bytes.size() && (r = ::read(fd, &bytes[got], bytes.size() - got)) > 0;)
      got += static_cast<std::size_t>(r);
    ::close(fd);
    if (got == bytes.size()) {
      found = candidate;
      break;
    }
  }
  if (!found) GTEST_SKIP() << "no procfs file of size 0 that yields 32 KiB here";
  ASSERT_EQ(::symlink(found, "PROC.SMC"), 0);
  ExpectNotAnImage(Entry("PROC.SMC", 1 << 20));
}

TEST_F(ProbeTest, AZeroSumAtBytes17To32MeansACopierHeader) {
  SumBytes zeros{};
  SumBytes twoHalves{};
  twoHalves[0] = 0x80;
  twoHalves[1] = 0x80;
  SumBytes lastOne{};
  lastOne[15] = 1;
  struct Case {
    const char* what;
    bool headerLaidOut;
    std::optional<SumBytes> sumBytes;
    bool copierHeader;
    std::int64_t data = 1 << 20;  // the bytes after any copier header
  } cases[] = {
      {"all zero", true, zeros, true},
      {"0x80 0x80 and fourteen zeros", true, twoHalves, true},
      {"header with a non-zero byte 32", true, lastOne, false},
      {"headerless image data", false, {}, false},
      // The size test counts whole kilobytes, not the copier's 8 KiB blocks.
      {"all zero, whole kilobytes but not whole 8 KiB", true, zeros, true, 33 * 1024},
      {"zeros in a headerless file of whole kilobytes", false, zeros, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageRecipe recipe;
    recipe.CopierHeader = c.headerLaidOut;
    recipe.Size = c.data + (c.headerLaidOut ? 512 : 0);
    recipe.HeaderSumBytes = c.sumBytes;
    recipe.Name = "LAYOUT";
    ASSERT_TRUE(Probe(WriteImage("LAYOUT.SMC", recipe)));
    if (c.copierHeader) {
      EXPECT_EQ(CartInfo.FormatName.str(), "Super Magicom");
      EXPECT_EQ(CartInfo.Format, FormatSuperMagicom);
      EXPECT_EQ(CartInfo.DefaultTarget, FormatMultiGameDoctor);
      EXPECT_EQ(CartInfo.HeaderSize, 512);
    } else {
      EXPECT_EQ(CartInfo.FormatName.str(), "MGD/Binary");
      EXPECT_EQ(CartInfo.Format, FormatMultiGameDoctor);
      EXPECT_EQ(CartInfo.DefaultTarget, FormatSuperMagicom);
      EXPECT_EQ(CartInfo.HeaderSize, 0);
    }
    if (c.copierHeader == c.headerLaidOut) {
      EXPECT_EQ(CartInfo.RomName.str(), "LAYOUT");
    }
  }
}

// Raw files, independent of the fixture builder: the header is read at one place only, moved
// by exactly the copier header, and a decoy at the other place is ignored.
TEST_F(ProbeTest, ReadsTheCartridgeHeaderAtTheLayoutsPosition) {
  struct Case {
    const char* what;
    bool headered;
    std::size_t nameAt, typeAt;
  } cases[] = {
      {"headered", true, 0x81C0, 0x81D6},
      {"headerless", false, 0x7FC0, 0x7FD6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes(33280, 0);
    if (!c.headered) bytes[17] = 1;
    const std::size_t decoyAt = c.headered ? 0x7FC0 : 0x81C0;
    std::memcpy(&bytes[decoyAt], "DECOY", 5);
    for (std::size_t i = 0; i < 6; ++i) bytes[decoyAt + 0x16 + i] = 0xEE;
    std::memcpy(&bytes[c.nameAt], "FOUND HERE", 10);
    const std::uint8_t fields[] = {2, 10, 3, 0x01, 0x08, 7};
    std::memcpy(&bytes[c.typeAt], fields, sizeof fields);

    ASSERT_TRUE(Probe(WriteBytes("RAW.SMC", bytes)));
    EXPECT_EQ(CartInfo.HeaderSize, c.headered ? 512 : 0);
    EXPECT_EQ(CartInfo.RomName.str(), "FOUND HERE");
    EXPECT_EQ(CartInfo.RomType, 2);
    EXPECT_EQ(CartInfo.RomSizeMbit, 8);
    EXPECT_EQ(CartInfo.RamSizeKbit, 64);
    EXPECT_EQ(CartInfo.MakerId, 0x0108);
    EXPECT_EQ(CartInfo.MakerName.str(), "Capcom USA");
    EXPECT_EQ(CartInfo.Version, 7);
  }
}

TEST_F(ProbeTest, TheNameIsTheTitleFieldToItsFirstZero) {
  const std::string full22 = "ABCDEFGHIJKLMNOPQRSTUV";
  const std::string title21 = full22.substr(0, 21);
  struct Case {
    const char* what;
    std::string field;
    std::uint8_t fill;
    std::string expected;
  } cases[] = {
      {"empty", "", 0x00, ""},
      {"ended by a zero inside the field", std::string("AB\0CD", 5), 0x00, "AB"},
      {"21 bytes and a non-zero byte at 0x7FD5", full22, 0x20, title21},
      {"21 bytes and the map mode after them", title21, 0x21, title21},
      {"bytes kept as they are", "\x01\x1B[2J\xB1\xFF", 0x00, "\x01\x1B[2J\xB1\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageRecipe recipe = Small();
    recipe.Name = c.field;
    recipe.NameFill = c.fill;
    // Non-zero bytes after the field: an unended name must still stop at 21.
    recipe.RomType = 2;
    recipe.RomSizeCode = 8;
    recipe.RamSizeCode = 1;
    ASSERT_TRUE(Probe(WriteImage("NAME.SMC", recipe)));
    EXPECT_EQ(CartInfo.RomName.str(), c.expected);
    EXPECT_EQ(CartInfo.RomType, 2);
  }
}

TEST_F(ProbeTest, SizeCodesBecomeTrueSizesUpToTheLimit) {
  constexpr std::int32_t romCap = 1 << 20;
  constexpr std::int64_t ramCap = std::int64_t{1} << 30;
  struct Case {
    std::uint8_t code;
    std::int32_t romMbit;
    std::int64_t ramKbit;
  } cases[] = {
      {0, 0, 8},
      {1, 0, 16},
      {3, 0, 64},
      {5, 0, 256},
      {6, 0, 512},
      {7, 1, 1024},
      {9, 4, 4096},
      {11, 16, 16384},
      {12, 32, 32768},
      {13, 64, 65536},
      {MaxSizeCode, romCap, ramCap},
      {MaxSizeCode + 1, romCap, ramCap},
      {255, romCap, ramCap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    ImageRecipe recipe = Small();
    recipe.RomSizeCode = c.code;
    recipe.RamSizeCode = c.code;
    ASSERT_TRUE(Probe(WriteImage("SIZE.SMC", recipe)));
    EXPECT_EQ(CartInfo.RomSizeMbit, c.romMbit);
    EXPECT_EQ(CartInfo.RamSizeKbit, c.ramKbit);
  }
}

TEST_F(ProbeTest, MakerBytesNameTheMaker) {
  struct Case {
    std::uint8_t high, low;
    const char* name;
  } cases[] = {
      {0x00, 0x00, "Unknown Maker"}, {0x00, 0x01, "Nintendo"},       {0x01, 0x08, "Capcom USA"},
      {0x01, 0x01, "Nintendo"},      {0x00, 0xA4, "Konami"},         {0x01, 0xA4, "Konami USA"},
      {0x01, 0x5D, "Tradewest"},     {0x02, 0x5D, "Tradewest"},      {0x00, 0xB6, "HAL"},
      {0x01, 0xB6, "HAL"},           {0x01, 0x69, "Electronic Art"}, {0x00, 0x02, "Unknown Maker"},
      {0x01, 0x00, "Unknown Maker"}, {0xFF, 0xFF, "Unknown Maker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageRecipe recipe = Small();
    recipe.MakerHigh = c.high;
    recipe.MakerLow = c.low;
    ASSERT_TRUE(Probe(WriteImage("MAKER.SMC", recipe)));
    EXPECT_EQ(CartInfo.MakerId, c.high * 256 + c.low);
    EXPECT_EQ(CartInfo.MakerName.str(), c.name);
  }
}

// 4 GiB + 512 bytes: a size cut to 32 bits would read as 512 and refuse it.
TEST_F(ProbeTest, AFileBeyond4GiBIsProbedLikeAnyOther) {
  ImageRecipe recipe = mkimage::ImageOfMbit(32768, true);
  recipe.Sparse = true;
  recipe.Name = "HUGE";
  ASSERT_EQ(recipe.Size, (std::int64_t{1} << 32) + 512);
  if (!mkimage::WriteImage("HUGE.SMC", recipe)) {
    GTEST_SKIP() << "no sparse 4 GiB file here: " << std::strerror(errno);
  }
  ASSERT_TRUE(Probe(Entry("HUGE.SMC", recipe.Size)));
  EXPECT_EQ(CartInfo.Format, FormatSuperMagicom);
  EXPECT_EQ(CartInfo.RomName.str(), "HUGE");
  EXPECT_EQ(CartInfo.RomSizeMbit, 32768);
}

}  // namespace
}  // namespace vornis::test
