#include "archive/zip_member.h"

#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

#include "archive/zip_records.h"
#include "common/read_at.h"

namespace vornis {
namespace {

constexpr std::size_t InputSize = std::size_t{1} << 16;

std::string Damaged(const std::string& why) {
  return "damaged archive (" + why + ")";
}

std::string Format(const char* format, std::intmax_t a, std::intmax_t b) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

ZipMemberStream::ZipMemberStream(UniqueFd file, const ZipMemberPlace& place)
    : file_(std::move(file)), place_(place), crc_(::crc32(0, nullptr, 0)) {
  // A member with no bytes ends at once, unchecked, as libarchive reads it.
  ended_ = place_.Packed <= 0;
}

ZipMemberStream::~ZipMemberStream() {
  if (inflating_) ::inflateEnd(&z_);
  if (zstd_ != nullptr) ZSTD_freeDCtx(zstd_);
}

bool ZipMemberStream::Reads(std::uint16_t method) {
  return method == zip::MethodStored || method == zip::MethodDeflate || method == zip::MethodZstd;
}

long ZipMemberStream::Fail(std::string why) {
  failed_ = true;
  fault_ = std::move(why);
  return -1;
}

long ZipMemberStream::Read(std::uint8_t* buf, std::size_t n) {
  if (failed_) return -1;
  if (ended_ || n == 0) return 0;
  // Never more at once than a long counts.
  n = std::min<std::size_t>(n, std::numeric_limits<long>::max());
  if (place_.Method == zip::MethodStored) return Stored(buf, n);
  return place_.Method == zip::MethodZstd ? Zstd(buf, n) : Deflated(buf, n);
}

long ZipMemberStream::Stored(std::uint8_t* buf, std::size_t n) {
  const auto want = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(n), place_.Packed - consumed_));
  const ssize_t got = ReadAt(file_.Get(), buf, want, place_.Data + consumed_);
  if (got < 0) return Fail(std::strerror(errno));
  if (got == 0) return Fail(Damaged("Truncated ZIP file data"));
  crc_ = ::crc32(crc_, buf, static_cast<uInt>(got));
  consumed_ += got;
  fed_ = consumed_;
  produced_ += got;
  if (consumed_ == place_.Packed) {
    ended_ = true;
    if (!Finish()) return -1;
  }
  return static_cast<long>(got);
}

long ZipMemberStream::Deflated(std::uint8_t* buf, std::size_t n) {
  if (!inflating_) {
    if (::inflateInit2(&z_, -MAX_WBITS) != Z_OK)
      return Fail(Damaged("Can't initialize ZIP decompression."));
    inflating_ = true;
    input_ = std::make_unique_for_overwrite<unsigned char[]>(InputSize);
  }
  // zlib counts in 32 bits.
  n = std::min<std::size_t>(n, std::numeric_limits<uInt>::max());
  z_.next_out = buf;
  z_.avail_out = static_cast<uInt>(n);
  while (z_.avail_out > 0 && !ended_) {
    if (z_.avail_in == 0 && fed_ < place_.Packed) {
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(InputSize), place_.Packed - fed_));
      const ssize_t got = ReadAt(file_.Get(), input_.get(), want, place_.Data + fed_);
      if (got < 0) return Fail(std::strerror(errno));
      if (got == 0) return Fail(Damaged("Truncated ZIP file body"));
      fed_ += got;
      z_.next_in = input_.get();
      z_.avail_in = static_cast<uInt>(got);
    }
    const uInt before = z_.avail_in;
    const int r = ::inflate(&z_, Z_NO_FLUSH);
    consumed_ += before - z_.avail_in;
    if (r == Z_STREAM_END) {
      ended_ = true;
    } else if (r == Z_MEM_ERROR) {
      return Fail(Damaged("Out of memory for ZIP decompression"));
    } else if (r != Z_OK) {
      // Z_BUF_ERROR among them: the member's bytes ran out before its stream ended.
      char why[64];
      std::snprintf(why, sizeof why, "ZIP decompression failed (%d)", r);
      return Fail(Damaged(why));
    }
  }
  const std::size_t got = n - z_.avail_out;
  crc_ = ::crc32(crc_, buf, static_cast<uInt>(got));
  produced_ += static_cast<std::int64_t>(got);
  if (ended_ && !Finish()) return -1;
  return static_cast<long>(got);
}

long ZipMemberStream::Zstd(std::uint8_t* buf, std::size_t n) {
  if (zstd_ == nullptr) {
    zstd_ = ZSTD_createDCtx();
    if (zstd_ == nullptr) return Fail(Damaged("Out of memory for ZIP decompression"));
    // No member needs a window beyond the largest image; a frame that asks for more is refused
    // rather than given the memory.
    ZSTD_DCtx_setParameter(zstd_, ZSTD_d_windowLogMax, 27);
    input_ = std::make_unique_for_overwrite<unsigned char[]>(InputSize);
  }
  ZSTD_outBuffer out{buf, n, 0};
  while (out.pos < out.size && !ended_) {
    if (zstdAt_ == zstdHeld_) {
      if (fed_ == place_.Packed) {
        // Every compressed byte used and the last frame complete: the member's end.
        if (!frameOpen_) {
          ended_ = true;
          break;
        }
        return Fail(Damaged("Truncated ZIP file body"));
      }
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(InputSize), place_.Packed - fed_));
      const ssize_t got = ReadAt(file_.Get(), input_.get(), want, place_.Data + fed_);
      if (got < 0) return Fail(std::strerror(errno));
      if (got == 0) return Fail(Damaged("Truncated ZIP file body"));
      fed_ += got;
      zstdHeld_ = static_cast<std::size_t>(got);
      zstdAt_ = 0;
    }
    ZSTD_inBuffer in{input_.get(), zstdHeld_, zstdAt_};
    const std::size_t r = ZSTD_decompressStream(zstd_, &out, &in);
    consumed_ += static_cast<std::int64_t>(in.pos - zstdAt_);
    zstdAt_ = in.pos;
    if (ZSTD_isError(r)) {
      return Fail(
          Damaged(std::string("ZIP decompression failed (zstd: ") + ZSTD_getErrorName(r) + ")"));
    }
    // 0: a frame ended and everything it holds is out.
    frameOpen_ = r != 0;
  }
  // The end may show only once the output is full: the same check, without asking for more.
  if (!ended_ && !frameOpen_ && zstdAt_ == zstdHeld_ && fed_ == place_.Packed) ended_ = true;
  const std::size_t got = out.pos;
  crc_ = ::crc32(crc_, buf, static_cast<uInt>(got));
  produced_ += static_cast<std::int64_t>(got);
  if (ended_ && !Finish()) return -1;
  return static_cast<long>(got);
}

bool ZipMemberStream::Finish() {
  if (consumed_ != place_.Packed) {
    Fail(Damaged(Format("ZIP compressed data is wrong size (read %jd, expected %jd)", consumed_,
                        place_.Packed)));
    return false;
  }
  if (produced_ != place_.Size) {
    Fail(Damaged(Format("ZIP uncompressed data is wrong size (read %jd, expected %jd)", produced_,
                        place_.Size)));
    return false;
  }
  if (crc_ != place_.Crc) {
    char why[64];
    std::snprintf(why, sizeof why, "ZIP bad CRC: 0x%lx should be 0x%lx",
                  static_cast<unsigned long>(crc_), static_cast<unsigned long>(place_.Crc));
    Fail(Damaged(why));
    return false;
  }
  return true;
}

}  // namespace vornis
