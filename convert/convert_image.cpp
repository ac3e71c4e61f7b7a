#include "convert/convert_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>

#include "cart/cart_info.h"
#include "common/file_error.h"
#include "convert/safe_writer.h"
#include "convert/target_name.h"
#include "ui/forms/message_box.h"
#include "ui/keyboard_input.h"
#include "ui/screen_writer.h"
#include "ui/toolkit.h"

namespace vornis {
namespace {

// Call sites of the converter, the OOOO of "Runtime error NNN at 0003:OOOO.". Fixed numbers:
// they are what a user reports, so they never move.
enum ConverterSite : std::uint16_t {
  SiteOpenSource = 0x0001,    // the source vanished or cannot be read
  SiteStatSource = 0x0002,    // its size, or it is no longer a regular file
  SiteStatTarget = 0x0003,    // looking at what has the target's name
  SiteCreateTarget = 0x0004,  // the temporary file: the directory not writable, full, ...
  SiteSkipHeader = 0x0005,
  SiteWriteHeader = 0x0006,
  SiteReadSource = 0x0007,
  SiteWriteData = 0x0008,
  SiteCloseSource = 0x0009,
  SiteFinishTarget = 0x000A,  // flushing and closing the temporary file
  SiteCommitTarget = 0x000B,  // renaming it over the target, flushing the directory
};

// One buffer for the header and every block of data.
constexpr std::size_t CopyBufferSize = 8192;

// The progress bar on row 12: the words, then 21 cells, cell k standing for k x 5 percent.
constexpr int BarRow = 12;
constexpr int FrameColumn = 20;
constexpr int FirstCellColumn = 32;
constexpr int LastCell = 20;
constexpr char LightShade = '\xB0';
constexpr char DarkShade = '\xB2';

[[noreturn]] void Fail(TempFileWriter& target, int err, std::uint16_t site) {
  target.Abandon();
  RaiseErrno(err, CallSite{SiteConverter, site});
}

// The cell of the bar the copy has reached. The divisor is the source's size less a header
// for every pair of formats, so a plain copy or an added header runs a little past 100 %; the
// cell is held to the bar, and a source that is all header counts as done.
int ProgressCell(std::int64_t targetSize, std::int64_t sourceSize) {
  const double divisor = static_cast<double>(sourceSize - CopierHeaderSize);
  if (divisor <= 0) return LastCell;
  const double cell = std::trunc(static_cast<double>(targetSize) / divisor * 100 / 5);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(LastCell)));
}

void MarkProgress(int cell) {
  ScreenWriter::WriteCharsAt(FirstCellColumn + cell, BarRow, std::string(1, DarkShade));
  Toolkit::Present();
}

// Writing the target would destroy the source it is read from.
void RefuseSameFile() {
  MessageBox box(FrameStyle::Single, " Convert Error: ");
  box.AddLine("");
  box.AddLine(" This image already has the     ");
  box.AddLine(" name of the layout you chose.  ");
  box.AddLine("");
  box.AddLine(" Nothing was written.           ");
  box.AddLine("");
  box.SetButton("  ~O~K  ");
  box.Run();
  KeyboardInput::FlushKeys();
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

ssize_t ReadBlock(int fd, std::uint8_t* buffer, TempFileWriter& target) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, CopyBufferSize);
    if (n >= 0) return n;
    if (errno != EINTR) Fail(target, errno, SiteReadSource);
  }
}

}  // namespace

void ConvertImage(const std::string& sourceName, ImageFormat fromFormat, ImageFormat toFormat) {
  const std::string targetName = TargetName(sourceName, toFormat);
  TempFileWriter target;

  // Non-blocking, so a FIFO put in the image's place cannot hang the program; it is refused
  // below in any case.
  const int source = ::open(sourceName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (source < 0) Fail(target, errno, SiteOpenSource);
  struct stat sourceStat {};
  if (::fstat(source, &sourceStat) != 0) Fail(target, errno, SiteStatSource);
  if (!S_ISREG(sourceStat.st_mode)) {
    RaiseFileError(ErrAccessDenied, CallSite{SiteConverter, SiteStatSource});
  }
  const std::int64_t sourceSize = sourceStat.st_size;

  // The target's name may be the source's own, or another name of the same file (a hard
  // link, or the file a symbolic link source leads to). A symbolic link at the target's name
  // is itself replaced, so only what the name holds counts (lstat).
  struct stat targetStat {};
  bool same = targetName == sourceName;
  if (!same) {
    if (::lstat(targetName.c_str(), &targetStat) == 0) {
      same = SameFile(sourceStat, targetStat);
    } else if (errno != ENOENT) {
      Fail(target, errno, SiteStatTarget);
    }
  }
  if (same) {
    ::close(source);
    RefuseSameFile();
    return;
  }

  if (const int err = target.Create()) Fail(target, err, SiteCreateTarget);

  std::array<std::uint8_t, CopyBufferSize> buffer{};
  std::int64_t written = 0;  // the target's size so far, header included
  std::int64_t copied = 0;   // bytes of the source copied
  if (fromFormat == FormatSuperMagicom) {
    if (::lseek(source, CopierHeaderSize, SEEK_SET) < 0) Fail(target, errno, SiteSkipHeader);
  } else if (toFormat == FormatSuperMagicom) {
    // Only byte 0 carries the size: 16 Mbit and above wrap, as copiers expect.
    std::fill_n(buffer.begin(), CopierHeaderSize, std::uint8_t{0});
    buffer[0] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(CartInfo.RomSizeMbit) * 16u);
    if (const int err = target.WriteAll(buffer.data(), CopierHeaderSize)) {
      Fail(target, err, SiteWriteHeader);
    }
    written = CopierHeaderSize;
  }

  ScreenWriter::WriteCharsAt(FrameColumn, BarRow,
                             "Processing: " + std::string(LastCell + 1, LightShade));

  // Each pass marks only the cell of its own percentage; the last pass reads nothing and marks
  // the final cell once more.
  for (;;) {
    const ssize_t n = ReadBlock(source, buffer.data(), target);
    if (n > 0) {
      if (const int err = target.WriteAll(buffer.data(), static_cast<std::size_t>(n))) {
        Fail(target, err, SiteWriteData);
      }
      written += n;
      copied += n;
    }
    MarkProgress(ProgressCell(written, sourceSize));
    if (n == 0) break;
  }

  // A source cut short by someone else during the copy would leave a short image that looks
  // finished: that is a read that found fewer bytes than there were.
  const std::int64_t skipped = fromFormat == FormatSuperMagicom ? CopierHeaderSize : 0;
  if (copied < std::max<std::int64_t>(0, sourceSize - skipped)) {
    target.Abandon();
    RaiseFileError(ErrDiskRead, CallSite{SiteConverter, SiteReadSource});
  }

  if (::close(source) != 0 && errno != EINTR) Fail(target, errno, SiteCloseSource);
  if (const int err = target.Finish()) Fail(target, err, SiteFinishTarget);
  if (const int err = target.Commit(targetName)) Fail(target, err, SiteCommitTarget);

  KeyboardInput::FlushKeys();
}

}  // namespace vornis
