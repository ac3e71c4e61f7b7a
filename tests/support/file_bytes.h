#pragma once
// A whole file read into memory, for comparing what a test wrote or the program left.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornis::test {

using Bytes = std::vector<std::uint8_t>;

// The file's bytes; nullopt when it cannot be opened or read.
std::optional<Bytes> ReadFileBytes(const std::string& path);

// The file's bytes; empty when it cannot be read (for comparisons with an expected content).
inline Bytes ReadBytes(const std::string& path) {
  return ReadFileBytes(path).value_or(Bytes{});
}

}  // namespace vornis::test
