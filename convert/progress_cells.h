#pragma once
// The progress bar's arithmetic: which cell the copy has reached, and where the copy must stop
// for the bar to be marked exactly where a copy in blocks of 8192 bytes would first mark each
// cell.

#include <cstdint>

namespace vornis {

// The bar has cells 0..LastProgressCell, cell k standing for k x 5 percent.
constexpr int LastProgressCell = 20;

// The block the bar is measured in: a mark falls only where a block of this size ends.
constexpr std::int64_t ProgressBlockSize = 8192;

// The cell for a target of targetSize bytes (any header written included). The divisor is the
// source's size less a copier header for every pair of layouts, so a plain copy or an added
// header runs a little past 100 %: the cell is held to the bar, and a source that is all
// header counts as done. Evaluated in floating point as divide, times 100, divided by 5.
int ProgressCell(std::int64_t targetSize, std::int64_t sourceSize);

// Where the copy of one image must be cut. Positions count bytes of image data copied, from
// the first byte after any header that is skipped.
class ProgressCuts {
 public:
  // headerWritten: bytes written before the data (a new copier header, or 0). sourceSize: the
  // whole source file. dataLength: the bytes of data to copy.
  ProgressCuts(std::int64_t headerWritten, std::int64_t sourceSize, std::int64_t dataLength);

  // The cell once pos bytes of data are copied.
  int CellAt(std::int64_t pos) const;

  // The end of the next chunk from pos (0, or an end this returned before): the first block
  // end after pos at which the cell differs from the one at pos (at the first block end when pos
  // is 0), else the end of the data, else pos + maxChunk (a multiple of ProgressBlockSize).
  std::int64_t NextCut(std::int64_t pos, std::int64_t maxChunk) const;

 private:
  std::int64_t headerWritten_;
  std::int64_t sourceSize_;
  std::int64_t dataLength_;
};

}  // namespace vornis
