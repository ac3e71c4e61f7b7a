#pragma once
// The fixed parts of a zip's records (APPNOTE.TXT): their signatures, sizes and the fields this
// library reads, all little-endian.

#include <cstdint>
#include <cstring>

namespace vornis::zip {

inline std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint64_t Le64(const unsigned char* p) {
  return static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32;
}

// "PK" and two bytes.
inline bool HasSignature(const unsigned char* p, unsigned char third, unsigned char fourth) {
  return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}
inline bool IsLocalHeader(const unsigned char* p) {
  return HasSignature(p, 3, 4);
}
inline bool IsCentralHeader(const unsigned char* p) {
  return HasSignature(p, 1, 2);
}
inline bool IsEndRecord(const unsigned char* p) {
  return HasSignature(p, 5, 6);
}
inline bool IsZip64EndRecord(const unsigned char* p) {
  return HasSignature(p, 6, 6);
}
inline bool IsZip64Locator(const unsigned char* p) {
  return HasSignature(p, 6, 7);
}

constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t EndRecordSize = 22;
constexpr std::size_t Zip64LocatorSize = 20;
constexpr std::size_t Zip64EndRecordSize = 56;

// General-purpose flags.
constexpr std::uint16_t FlagEncrypted = 1 << 0;
constexpr std::uint16_t FlagDataDescriptor = 1 << 3;
constexpr std::uint16_t FlagStrongEncryption = 1 << 6;
constexpr std::uint16_t FlagUtf8Name = 1 << 11;
constexpr std::uint16_t FlagDirectoryEncrypted = 1 << 13;

// Methods read here without libarchive.
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodDeflate = 8;
constexpr std::uint16_t MethodZstd = 93;

// A 32-bit field that says "see the zip64 extra field".
constexpr std::uint32_t Zip64Marker = 0xFFFFFFFF;

// File types of a mode, as the external attributes of a Unix zip hold them.
constexpr std::uint16_t TypeMask = 0170000;
constexpr std::uint16_t TypeFifo = 0010000;
constexpr std::uint16_t TypeDirectory = 0040000;
constexpr std::uint16_t TypeRegular = 0100000;
constexpr std::uint16_t TypeSymlink = 0120000;

}  // namespace vornis::zip
