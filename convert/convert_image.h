#pragma once
// The image converter: writes a copy of a cartridge image in another copier layout. It strips
// the 512-byte copier header of a Super Magicom source, puts a new one in front of a Super
// Magicom target, and otherwise copies the bytes unchanged, under the source's base name with
// the target layout's extension (TargetName), in the current directory.
//
// The copy goes through a temporary file that replaces the target only once it is complete and
// on the disk; whatever ends the conversion early, no file under a real name has changed. It
// streams through one buffer of CopyChunkSize bytes and never holds the image in memory.
// Nothing here draws or reads keys: progress goes to a ConvertProgress, and the result,
// file errors included, comes back to the caller, who decides how to show it.

#include <time.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/byte_stream.h"
#include "common/file_identity.h"
#include "common/image_format.h"
#include "convert/progress_cells.h"

namespace vornis {

// Call sites of the converter, the OOOO of "Runtime error NNN at 0003:OOOO.". Fixed numbers:
// they are what a user reports, so they never move.
enum ConverterSite : std::uint16_t {
  SiteOpenSource = 0x0001,    // the source vanished or cannot be read
  SiteStatSource = 0x0002,    // its size and kind
  SiteStatTarget = 0x0003,    // looking at what has the target's name
  SiteCreateTarget = 0x0004,  // the temporary file, or a target the user may not write
  SiteSkipHeader = 0x0005,
  SiteWriteHeader = 0x0006,
  SiteReadSource = 0x0007,  // also a source shorter than the probe saw
  SiteWriteData = 0x0008,
  SiteCloseSource = 0x0009,
  SiteFinishTarget = 0x000A,  // flushing and closing the temporary file
  SiteCommitTarget = 0x000B,  // renaming it over the target, flushing the directory
  SiteReorderData = 0x000C,   // a block order that does not fit the data
};

// The largest piece of image data read and written at once.
constexpr std::int64_t CopyChunkSize = 1 << 20;

// What the converter tells while it copies. The marks are those of a copy in blocks of 8192
// bytes, without its repeats: each cell the copy reaches is marked once, in rising order, at
// the first block end where that copy would mark it, and when the end of the source is found
// the final cell is marked once more. Cells a copy in blocks skips stay unmarked.
class ConvertProgress {
 public:
  virtual ~ConvertProgress() = default;
  // Any header is done; the copy of the data starts now.
  virtual void Begin() {}
  // The copy has reached this cell, 0..LastProgressCell.
  virtual void Mark(int cell) = 0;
  // Between two chunks: at least once per CopyChunkSize bytes, so a caller can watch for an
  // interrupt. The copy goes on while this returns true; false stops it (Interrupted).
  virtual bool BetweenChunks() { return true; }
  // False when nothing shows the cells as they are reached: the copy is then not cut where
  // they change, and Mark comes once a chunk (of CopyChunkSize bytes or more).
  virtual bool ShowsCells() const { return true; }
};

struct ConvertRequest {
  std::string SourceName;               // a name in the current directory, or a path
  ImageFormat From = FormatNotAnImage;  // as the probe found it: Super Magicom or MGD
  ImageFormat To = FormatNotAnImage;    // 1..3, not From
  // The file the probe read. The converter copies only that file with that size.
  FileIdentity Source;
  // Set: the source is these bytes, read once in order (an archive member), of Source.Size
  // bytes; SourceName is then only the name the target is named after, nothing is opened
  // under it, and Source's device and inode name the file the stream comes from, which the
  // target must not be. A stream that faults or ends early is a read error at SiteReadSource.
  ByteStream* Stream = nullptr;
  // Not -1: the source, already open for reading (the caller's, borrowed while the copy is
  // made), the file the probe read; nothing is opened under SourceName. Read from its start
  // on, wherever it was left.
  int SourceFd = -1;
  // Set: the source's modification time when the probe read it. A source written to since,
  // whatever its size, is not the file that was probed (RefusedNotProbedFile).
  std::optional<timespec> SourceChanged = std::nullopt;
  // Set: written in front of the data in place of the design's copier header, whatever To is
  // (a copier layout's own header; To then names the nearest of the design's layouts). Any
  // header of a Super Magicom source is skipped all the same.
  std::vector<std::uint8_t> TargetHeader = {};
  // Not empty: the data is written in this order of blocks of DataOrderBlockSize bytes, block
  // k of the copy being block DataOrder[k] of the source's data (an interleave undone or
  // made). Empty: in the source's order. A stream's data is then held whole while it is put
  // in order (at most MaxReorderedData bytes).
  std::vector<std::uint32_t> DataOrder = {};
};

constexpr std::int64_t DataOrderBlockSize = 32768;
constexpr std::int64_t MaxReorderedData = std::int64_t{64} << 20;

// Where the copy goes and whether it may replace a file, for callers other than the screen,
// which converts a bare name into the current directory and replaces what has the target's name.
struct ConvertPlacement {
  // Empty: the current directory, under TargetName of the whole SourceName. Else this
  // directory, under TargetName of the source's last path component. The temporary file is
  // made in the same directory.
  std::string TargetDir;
  // False: a file that has the target's name is never replaced, also not one that appears
  // while the copy is made (RefusedTargetExists).
  bool ReplaceTarget = true;
  // Not -1: TargetDir already open (readable, or O_PATH), the caller's: every copy of a batch
  // then goes into the directory it was when it was opened, whatever its name leads to later.
  int TargetDirFd = -1;
  // Empty: the target layout's extension. Else the one to use in its place, in upper case
  // (TargetName lowers it for a lower-case name).
  std::string Extension = {};
};

enum class ConvertOutcome {
  Written,  // the target holds the whole copy
  // Refused, nothing written: the target's name leads to the source's own file.
  RefusedSameFile,
  // Refused, nothing written: the name leads to another file than the one probed, to a file
  // of another size, or to something that is not a regular file.
  RefusedNotProbedFile,
  // Refused, nothing written: ReplaceTarget was false and the target's name is taken.
  RefusedTargetExists,
  // Refused, nothing written: a symbolic link on the way to the source (its name or a folder
  // before it) is another user's in a directory of another user's, who could point it at any
  // file the user may read.
  RefusedForeignLink,
  // Refused, nothing written: the source grew while it was copied, so what was copied is not
  // the file that was probed.
  RefusedSourceGrew,
  // Refused, nothing written: the source was written to while it was copied, its size kept
  // (its modification time moved): the copy may hold some bytes of each version.
  RefusedSourceChanged,
  // A file error (DosError at Site). Any old target is untouched and no temporary file is left.
  FileError,
  // Stopped by the progress between two chunks. Nothing written, as for a refusal.
  Interrupted,
};

struct ConvertResult {
  ConvertOutcome Outcome = ConvertOutcome::Written;
  std::string TargetName;
  int DosError = 0;        // FileError only: the DOS error number
  int Errno = 0;           // FileError only: the system's error, 0 for a source cut short
  std::uint16_t Site = 0;  // FileError only: a ConverterSite
};

// The copier header written in front of a Super Magicom target: bytes 0-1 the length of the
// data after it in blocks of 8 KiB, rounded up, 16 bits little endian (the low 16 bits of the
// count); bytes 2-511 zero. Sets out[0..511].
void BuildCopierHeader(std::int64_t dataLength, std::uint8_t* out);

// The target's path as ConvertImage makes it: TargetDir and the name (see ConvertPlacement).
std::string TargetPathOf(const ConvertRequest& request, const ConvertPlacement& placement);

// Whether a symbolic link on path's way, its last part or any folder before it, is one the
// user does not own in a folder the user does not own (see RefusedForeignLink, LinkIsForeign).
bool IsForeignLink(const std::string& path);

ConvertResult ConvertImage(const ConvertRequest& request, ConvertProgress& progress,
                           const ConvertPlacement& placement = {});

class Conversion;

// Conversions made one after another whose copies go to the disk together: each copy is made
// as ConvertImage makes it, then left unnamed while more are made, and Flush flushes them all
// before it gives each its name. Flushed together, the files' data and the directories' new
// names cost the disk one wait, where one copy after another costs two waits each.
//
// The safe-write rules hold for each copy as for one alone: its name is given only after its
// own data is on the disk; until then it has no name (a file system without unnamed files, or
// without /proc, makes it flush at once, alone: ShouldFlush), so whatever ends the program
// meanwhile leaves no partial target and no temporary file, and no source is written to.
class ConvertBatch {
 public:
  ConvertBatch();
  ~ConvertBatch();  // what is still unflushed is abandoned: nothing named, nothing left
  ConvertBatch(const ConvertBatch&) = delete;
  ConvertBatch& operator=(const ConvertBatch&) = delete;

  // Makes one copy. Nothing when it is complete and waits for Flush, which gives its result;
  // else its result now (refused, failed, interrupted: nothing written, as ConvertImage).
  std::optional<ConvertResult> Add(const ConvertRequest& request, ConvertProgress& progress,
                                   const ConvertPlacement& placement = {});
  // True when what waits should be flushed before anything else is added: enough files or
  // bytes wait, or the last copy has a name already.
  bool ShouldFlush() const;
  bool Empty() const { return pending_.empty(); }
  // Flushes every waiting copy to the disk, then renames each into place in the order they
  // were added, then flushes each of their directories once. Their results, in that order;
  // the batch is empty after.
  std::vector<ConvertResult> Flush();

  // At most this many copies, and about this many bytes, wait at once; fewer copies where the
  // limit on open files is low, as each waiting copy holds its file and its directory open.
  static constexpr std::size_t MaxWaitingFiles = 64;
  static constexpr std::int64_t MaxWaitingBytes = std::int64_t{64} << 20;

 private:
  struct FreeBuffer {
    void operator()(std::uint8_t* p) const;
  };
  std::vector<std::unique_ptr<Conversion>> pending_;
  // CopyChunkSize bytes, shared by the copies, starting a page: see Conversion::Copy.
  std::unique_ptr<std::uint8_t, FreeBuffer> buffer_;
  std::int64_t waitingBytes_ = 0;
  std::size_t maxFiles_;  // MaxWaitingFiles, or fewer under a low limit on open files
  bool named_ = false;    // the last copy added has a name
};

}  // namespace vornis
