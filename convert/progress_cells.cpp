#include "convert/progress_cells.h"

#include <algorithm>
#include <cmath>

#include "common/image_format.h"

namespace vornis {

int ProgressCell(std::int64_t targetSize, std::int64_t sourceSize) {
  const double divisor = static_cast<double>(sourceSize - CopierHeaderSize);
  if (divisor <= 0) return LastProgressCell;
  const double cell = std::trunc(static_cast<double>(targetSize) / divisor * 100 / 5);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(LastProgressCell)));
}

ProgressCuts::ProgressCuts(std::int64_t headerWritten, std::int64_t sourceSize,
                           std::int64_t dataLength)
    : headerWritten_(headerWritten), sourceSize_(sourceSize), dataLength_(dataLength) {}

int ProgressCuts::CellAt(std::int64_t pos) const {
  return ProgressCell(headerWritten_ + pos, sourceSize_);
}

std::int64_t ProgressCuts::NextCut(std::int64_t pos, std::int64_t maxChunk) const {
  // Past the length the copy was planned for (the source grew), the bar is full: plain chunks.
  if (pos >= dataLength_) return pos + maxChunk;
  const int cell = pos == 0 ? -1 : CellAt(pos);
  const std::int64_t limit = pos + maxChunk;
  // Block ends run from the start of the data; the last block may be short.
  for (std::int64_t end = (pos / ProgressBlockSize + 1) * ProgressBlockSize; end <= limit;
       end += ProgressBlockSize) {
    if (end >= dataLength_) return dataLength_;
    if (CellAt(end) != cell) return end;
  }
  return limit;
}

}  // namespace vornis
