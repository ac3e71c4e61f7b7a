#pragma once
// A stream read twice from one pass over its source: what is read first (a probe of the first
// few megabytes) is kept, and after Rewind the same bytes are read again from memory before
// the source goes on. Bytes that come in once (an archive member) can so be looked at and
// then hashed or copied without being read from the archive a second time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_stream.h"

namespace vornis {

class ReplayStream : public ByteStream {
 public:
  // source: read from here, never more than once. keep: the most bytes kept for a replay.
  ReplayStream(ByteStream& source, std::size_t keep) : source_(source), keep_(keep) {}

  long Read(std::uint8_t* buf, std::size_t n) override;
  const std::string& Error() const override { return source_.Error(); }

  // Reads from the start again. False when more was read than is kept (then nothing changes).
  bool Rewind();

 private:
  ByteStream& source_;
  std::size_t keep_;
  std::vector<std::uint8_t> kept_;
  bool replaying_ = false;
  bool overflowed_ = false;
  std::size_t at_ = 0;  // where a replay has got to in kept_
};

}  // namespace vornis
