#pragma once
// A zip record's extra fields, read as libarchive reads them: the zip64 sizes and offset, the
// modification times of the Info-ZIP fields, and every fault that makes libarchive give up on
// the record.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vornis {

// The record's values the fields may replace: each 0xFFFFFFFF one a zip64 field gives.
struct ZipSizes {
  std::int64_t Size = 0;    // uncompressed
  std::int64_t Packed = 0;  // compressed
  std::int64_t Header = 0;  // the local header's offset
};

enum class ExtraVerdict {
  Read,
  Fault,       // libarchive refuses the record (a field that overruns, a short zip64 value)
  NotHandled,  // a field that changes the name or the kind, which this reader does not follow
};

struct ExtraFacts {
  ExtraVerdict Verdict = ExtraVerdict::Read;
  std::optional<std::int64_t> Time;  // the last modification time a field gave
};

// The fields in the n bytes at p; sizes updated in place.
ExtraFacts ReadExtraFields(const unsigned char* p, std::size_t n, ZipSizes& sizes);

}  // namespace vornis
