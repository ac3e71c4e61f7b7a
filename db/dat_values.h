#pragma once
// The values a database gives as text: sizes, offsets, CRC-32s and SHA-1s, checked strictly,
// since a wrong number read quietly would be a wrong match.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/image_hashes.h"

namespace vornis {

// The largest number a database may give: no cartridge comes near it.
constexpr std::int64_t MaxDatNumber = std::int64_t{1} << 48;

// Decimal, or hexadecimal after "0x"; at most MaxDatNumber.
std::optional<std::int64_t> ParseDatNumber(std::string_view text);
// One to eight hex digits, either case.
std::optional<std::uint32_t> ParseDatCrc(std::string_view text);
// Forty hex digits, either case.
std::optional<Sha1Digest> ParseDatSha1(std::string_view text);

// The line, counted from 1, that holds the byte at offset of text.
int LineAt(std::string_view text, std::size_t offset);

}  // namespace vornis
