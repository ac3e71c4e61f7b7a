#pragma once
// The entries of one directory listing, kept small enough for a million of them: the names in
// one arena, a few bytes per entry for what the directory itself said, and what a stat of the
// entry gives only for the entries that have been looked at. An entry is looked at when it is
// first asked for and never again, so it keeps what it showed first; one gone by then keeps
// what the directory said it was, with size 0 and the earliest date.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "common/file_entry.h"
#include "common/posix_io.h"
#include "ui/browser/entry_stat.h"

namespace vornis {

class EntryTable {
 public:
  EntryTable() = default;
  // Stats later names relative to dirFd, which the table then owns (-1: none, every entry is
  // described when it is added).
  EntryTable(int dirFd, Identity me);
  EntryTable(EntryTable&& other) noexcept = default;
  EntryTable& operator=(EntryTable&& other) noexcept = default;
  EntryTable(const EntryTable&) = delete;
  EntryTable& operator=(const EntryTable&) = delete;

  // Adds an entry in the order of reading. `attr` is what the directory entry tells without a
  // stat (directory, file or system entry, hidden); the rest is filled in when the entry is
  // first looked at. False when the table cannot hold another entry.
  bool Add(std::string_view name, std::uint8_t attr);
  // Adds an entry already looked at.
  bool Add(std::string_view name, const EntryStat& details);

  // Puts the entries in a new order: order[k] is the place the k-th entry had before, and
  // holds each place once. The names stay where they are.
  void Arrange(const std::vector<std::uint32_t>& order);

  std::size_t Size() const { return attr_.size(); }
  // NUL-terminated, as the system calls take it.
  const char* Name(std::size_t i) const;
  std::string_view NameView(std::size_t i) const;
  // The attribute as the directory told it, or as the stat said once there was one.
  std::uint8_t KnownAttr(std::size_t i) const;
  bool Described(std::size_t i) const;
  // Looks at the entry when it has not been looked at yet.
  EntryStat Details(std::size_t i);
  // Looks at every entry not yet looked at, several at once. stop, when given, is asked
  // before the first batch and between batches (on this thread only); once it says yes the
  // looking ends after the batches under way, and the answer is false.
  bool DescribeAll(const std::function<bool()>& stop = {});
  // Looks at up to `count` entries not yet looked at, going on from where the last call
  // ended; true while some are left.
  bool DescribeSome(std::size_t count);
  // How many entries have been looked at.
  std::size_t DescribedCount() const;
  // The whole entry, Seq being its place in the table counted from 1.
  FileEntry Entry(std::size_t i);

 private:
  static constexpr std::size_t PageBits = 8;  // entries per page of details: 256
  static constexpr std::size_t ChunkBits = 20;
  // What a stat gives, for 256 entries: 24 bytes an entry, the attribute being kept with the
  // rest of the entry.
  struct Page {
    std::int64_t Size[std::size_t{1} << PageBits];
    std::uint64_t Inode[std::size_t{1} << PageBits];
    std::uint32_t Time[std::size_t{1} << PageBits];
    std::uint32_t Device[std::size_t{1} << PageBits];
  };
  Page& PageOf(std::size_t i);
  void Store(std::size_t i, const EntryStat& d);
  void LookAt(std::size_t i);
  bool AddName(std::string_view name);
  void DescribeRange(std::size_t from, std::size_t to);

  UniqueFd dirFd_;
  Identity me_;
  std::vector<std::unique_ptr<char[]>> chunks_;  // the names, NUL-terminated, 1 MiB a chunk
  std::size_t chunkUsed_ = 0;
  std::vector<std::uint32_t> name_;  // chunk << ChunkBits | offset
  // The attribute bits, with Looked set once the entry has been looked at.
  std::vector<std::uint8_t> attr_;
  std::vector<std::unique_ptr<Page>> pages_;  // allocated as entries are looked at
  std::size_t nextToLook_ = 0;                // where DescribeSome goes on
};

}  // namespace vornis
