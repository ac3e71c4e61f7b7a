#pragma once
// The bytes of one stored, deflated or zstd-compressed zip member, read straight from where its
// local header says they start: the file through a bounded buffer, deflate through zlib, zstd
// (method 93) through libzstd, the CRC-32 checked when the member ends. Faults are worded as
// libarchive words them.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/posix_io.h"

struct ZSTD_DCtx_s;

namespace vornis {

struct ZipMemberPlace {
  std::int64_t Data = 0;     // where its bytes start in the file
  std::int64_t Packed = 0;   // how many bytes it takes there
  std::int64_t Size = 0;     // how many it holds, as the archive states
  std::uint32_t Crc = 0;     // the CRC-32 they must have
  std::uint16_t Method = 0;  // 0 stored, 8 deflate, 93 zstd
};

class ZipMemberStream {
 public:
  ZipMemberStream(UniqueFd file, const ZipMemberPlace& place);
  ~ZipMemberStream();
  ZipMemberStream(const ZipMemberStream&) = delete;
  ZipMemberStream& operator=(const ZipMemberStream&) = delete;

  // Whether the method is one read here.
  static bool Reads(std::uint16_t method);

  // Up to n bytes, at least one while the member goes on: 0 at its end, -1 on a fault (then
  // Fault()). The read that reaches the end checks the sizes and the CRC-32 and, when they do
  // not agree, is a fault and hands on none of its bytes.
  long Read(std::uint8_t* buf, std::size_t n);
  // What went wrong, in words (printable ASCII).
  const std::string& Fault() const { return fault_; }

 private:
  long Stored(std::uint8_t* buf, std::size_t n);
  long Deflated(std::uint8_t* buf, std::size_t n);
  long Zstd(std::uint8_t* buf, std::size_t n);
  long Fail(std::string why);
  // The checks at the member's end; false (a fault) when one fails.
  bool Finish();

  UniqueFd file_;
  ZipMemberPlace place_;
  std::int64_t fed_ = 0;       // compressed bytes read from the file
  std::int64_t consumed_ = 0;  // compressed bytes used
  std::int64_t produced_ = 0;  // bytes handed on
  uLong crc_;
  bool ended_ = false;
  bool failed_ = false;
  z_stream z_{};
  bool inflating_ = false;
  ZSTD_DCtx_s* zstd_ = nullptr;
  std::size_t zstdHeld_ = 0;  // compressed bytes in input_ not yet used
  std::size_t zstdAt_ = 0;
  bool frameOpen_ = false;  // a zstd frame was begun and has not ended
  std::unique_ptr<unsigned char[]> input_;
  std::string fault_;
};

}  // namespace vornis
