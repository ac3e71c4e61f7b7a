#pragma once
// The entries of one directory listing, kept small enough for millions of them: the names in
// one arena of large chunks, four bytes an entry in the table's order (a handle: where the
// name is and what the directory said it was), and what a stat of the entry gives only for
// the entries that have been looked at, in records of their own. An entry is looked at when
// it is first asked for and never again, so it keeps what it showed first; one gone by then
// keeps what the directory said it was, with size 0 and the earliest date.
//
// The table's order is the order its handles stand in; the orders of the list (FileList) move
// the handles themselves, so there is no second array of places. The order of reading is the
// order of the names in the arena, which a sort never moves: each entry's place in it (Seq) is
// counted from the arena when it is asked for.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "browser/entry_stat.h"
#include "common/file_entry.h"
#include "common/posix_io.h"

namespace vornis {

// A growing array of 32-bit values in memory of its own, which grows by remapping (mremap)
// rather than by copying, so it never holds the old and the new array at once.
class HandleArray {
 public:
  HandleArray() = default;
  HandleArray(HandleArray&& other) noexcept;
  HandleArray& operator=(HandleArray&& other) noexcept;
  HandleArray(const HandleArray&) = delete;
  HandleArray& operator=(const HandleArray&) = delete;
  ~HandleArray();

  // Room for n values in all; false when there is no memory for them.
  bool Reserve(std::size_t n);
  // Only into room reserved.
  void PushBack(std::uint32_t v) { data_[size_++] = v; }
  // n more at the end, their values left unset; only into room reserved.
  void Grow(std::size_t n) { size_ += n; }
  std::size_t Size() const { return size_; }
  std::uint32_t* Data() { return data_; }
  const std::uint32_t* Data() const { return data_; }
  std::uint32_t& operator[](std::size_t i) { return data_[i]; }
  std::uint32_t operator[](std::size_t i) const { return data_[i]; }

 private:
  std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class EntryTable {
 public:
  EntryTable() = default;
  // Stats later names relative to dirFd, which the table then owns (-1: none, every entry is
  // described when it is added).
  EntryTable(int dirFd, Identity me);
  // A table moved from is empty.
  EntryTable(EntryTable&& other) noexcept;
  EntryTable& operator=(EntryTable&& other) noexcept;
  EntryTable(const EntryTable&) = delete;
  EntryTable& operator=(const EntryTable&) = delete;

  // Adds an entry in the order of reading. `attr` is what the directory entry tells without a
  // stat: AttrDirectory, AttrSystem or else a file (AttrArchive); AttrHidden follows the name
  // (one that starts with "." but is not ".."), other bits are not kept. The rest is filled in
  // when the entry is first looked at. False when the table cannot hold another entry.
  bool Add(std::string_view name, std::uint8_t attr);
  // Adds an entry already looked at.
  bool Add(std::string_view name, const EntryStat& details);
  // The entries of front come before this table's, each group in its own order, as if they had
  // been read first. front's directory is not kept (this table's is). False, and both tables
  // left as they were, when the two together hold more names than one table can.
  bool Prepend(EntryTable&& front);

  std::size_t Size() const { return handles_.Size(); }
  // NUL-terminated, as the system calls take it.
  const char* Name(std::size_t i) const { return NameOf(handles_[i]); }
  std::string_view NameView(std::size_t i) const { return Name(i); }
  // The attribute as the directory told it, or as the stat said once there was one.
  std::uint8_t KnownAttr(std::size_t i) const { return AttrOf(handles_[i]); }
  bool Described(std::size_t i) const { return IsLooked(handles_[i]); }
  // Looks at the entry when it has not been looked at yet.
  EntryStat Details(std::size_t i);
  // Looks at every entry not yet looked at, several at once. stop, when given, is asked
  // before the first batch and between batches (on this thread only); once it says yes the
  // looking ends after the batches under way, and the answer is false.
  bool DescribeAll(const std::function<bool()>& stop = {});
  // Looks at up to `count` entries not yet looked at, going on from where the last call
  // ended (from the first place again once the order changed); true while some are left.
  bool DescribeSome(std::size_t count);
  // How many entries have been looked at.
  std::size_t DescribedCount() const { return records_; }
  // The whole entry, Seq being its place in the order of reading counted from 1.
  FileEntry Entry(std::size_t i);

  // A name may be read this many bytes past its end (what lies there is not to be used).
  static constexpr std::size_t NameSlack = 8;

  // For the list's orders. Each entry has a handle; Handles() are the entries' places, in the
  // table's order, and an order may put the handles in any places, each handle once. Reordered
  // is called after it has.
  using Handle = std::uint32_t;
  std::span<Handle> Handles() { return {handles_.Data(), handles_.Size()}; }
  void Reordered() { nextToLook_ = 0; }
  const char* NameOf(Handle h) const;
  // Increases with the order of reading: one entry read before another has the lower value.
  std::uint32_t ReadingOrderOf(Handle h) const { return IsLooked(h) ? Record(h).Ref : h & RefMask; }
  std::uint8_t AttrOf(Handle h) const;
  static bool IsLooked(Handle h) { return (h & LookedBit) != 0; }
  // What the look found; only for a handle IsLooked says was looked at.
  EntryStat DetailsOf(Handle h) const;

 private:
  // A handle: the Looked bit and the record's number, or what the directory told (two bits)
  // and where the name is: chunk << ChunkBits | offset.
  static constexpr Handle LookedBit = 0x80000000u;
  static constexpr int KindShift = 29;
  static constexpr Handle RefMask = (Handle{1} << KindShift) - 1;
  static constexpr std::size_t ChunkBits = 20;  // the names, 1 MiB a chunk, 512 chunks at most

  // What a look gives, with where the entry's name is.
  struct Looked {
    std::int64_t Size;
    std::uint64_t Inode;
    std::uint32_t Ref;
    std::uint32_t Time;
    std::uint32_t Device;
    std::uint8_t Attr;
  };
  static constexpr std::size_t RecordPageBits = 10;  // 1024 records, 32 KiB, a page

  const Looked& Record(Handle h) const;
  Looked& RecordAt(std::size_t k);
  const char* NameAt(std::uint32_t ref) const;
  // Pages for this many records in all (the memory for a page is taken as it is written).
  void MakeRecordPages(std::size_t records);
  Handle StoreRecord(std::size_t k, std::uint32_t ref, const EntryStat& d);
  void LookAt(std::size_t i, std::size_t record);
  bool AddName(std::string_view name, std::uint32_t& ref);
  std::size_t PlaceInReading(std::uint32_t ref) const;

  UniqueFd dirFd_;
  Identity me_;
  std::vector<std::unique_ptr<char[]>> chunks_;  // the names, NUL-terminated
  std::vector<std::uint32_t> chunkEntries_;      // names in each chunk
  std::vector<std::uint32_t> chunkBytes_;        // bytes used in each chunk
  // For counting places in the order of reading: per chunk, the names before each 4 KiB of it,
  // made when first needed.
  mutable std::vector<std::vector<std::uint32_t>> zeros_;
  HandleArray handles_;
  std::vector<std::unique_ptr<Looked[]>> pages_;  // the records, as entries are looked at
  std::size_t records_ = 0;
  std::size_t nextToLook_ = 0;  // where DescribeSome goes on
};

}  // namespace vornis
