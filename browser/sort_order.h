#pragma once
// The orders the file browser can list in.

namespace vornis {

enum class SortKey {
  Natural,  // order of reading (FileEntry.Seq)
  Name,     // base name, then extension
  Ext,      // extension, then base name
  Size,     // FileEntry.Size
  Time,     // FileEntry.Time
};

struct SortOrder {
  SortKey Key = SortKey::Name;
  bool Descending = false;
  friend bool operator==(const SortOrder&, const SortOrder&) = default;
};

}  // namespace vornis
