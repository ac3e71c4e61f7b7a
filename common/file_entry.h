#pragma once
// One directory entry as the file browser hands it over.

#include <cstdint>
#include <string>

namespace vornis {

// DOS attribute bits as the browser derives them from the file system.
constexpr std::uint8_t AttrReadOnly = 0x01;
constexpr std::uint8_t AttrHidden = 0x02;
constexpr std::uint8_t AttrSystem = 0x04;
constexpr std::uint8_t AttrVolumeLabel = 0x08;
constexpr std::uint8_t AttrDirectory = 0x10;
constexpr std::uint8_t AttrArchive = 0x20;
// Every bit above: as a listing's mask, one that leaves nothing out.
constexpr std::uint8_t AttrAll = 0x3F;

struct FileEntry {
  std::string Name;        // the entry's name as bytes, any length, never cut for opening
  std::uint8_t Attr = 0;   // DOS attribute byte (bits above)
  std::uint32_t Time = 0;  // packed DOS date (high 16 bits) and time (low 16 bits)
  std::int64_t Size = 0;   // size in bytes
  std::int32_t Seq = 0;    // 1-based position in the order of reading
  // Which file the name led to when the browser last looked at it (the device folded to 32
  // bits, see FoldDevice), so a command can tell that it leads elsewhere now; both 0: not known.
  std::uint32_t Device = 0;
  std::uint64_t Inode = 0;
};

// The line an empty directory lists. It names no file: it carries the volume-label bit,
// which no real entry has on this platform, so every command can tell it apart from a file
// that happens to be called "No Files".
constexpr const char* NoFilesName = "No Files";
inline FileEntry NoFilesPlaceholder() {
  return FileEntry{NoFilesName, AttrVolumeLabel, 0, 0, 1};
}
inline bool IsNoFilesPlaceholder(const FileEntry& e) {
  return (e.Attr & AttrVolumeLabel) != 0 && e.Name == NoFilesName;
}

}  // namespace vornis
