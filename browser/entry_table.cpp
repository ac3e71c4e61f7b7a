#include "browser/entry_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>

#include "browser/dos_stamp.h"

namespace vornis {
namespace {

constexpr std::size_t ChunkSize = std::size_t{1} << 20;
constexpr std::size_t MaxChunks = std::size_t{1} << 9;
// Below this many entries to look at, threads cost more than they save.
constexpr std::size_t ParallelFrom = 4096;
// Small enough that a stop asked for between batches comes soon even with a cold cache.
constexpr std::size_t Batch = 256;
// The places in the order of reading are counted in steps of this many bytes of names.
constexpr std::size_t ZeroBlockBits = 12;

// What the directory told of an entry not looked at, in a handle's two kind bits.
constexpr std::uint32_t KindFile = 0, KindDirectory = 1, KindSystem = 2;

}  // namespace

HandleArray::HandleArray(HandleArray&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

HandleArray& HandleArray::operator=(HandleArray&& other) noexcept {
  if (this != &other) {
    this->~HandleArray();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

HandleArray::~HandleArray() {
  if (data_) ::munmap(data_, capacity_ * sizeof *data_);
}

bool HandleArray::Reserve(std::size_t n) {
  if (n <= capacity_) return true;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t bytes = std::max({n, capacity_ * 2, std::size_t{1024}}) * sizeof *data_;
  bytes = (bytes + page - 1) / page * page;
  // Pages never written take no memory; remapping moves the written ones without a copy.
  void* p =
      data_ ? ::mremap(data_, capacity_ * sizeof *data_, bytes, MREMAP_MAYMOVE)
            : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  data_ = static_cast<std::uint32_t*>(p);
  capacity_ = bytes / sizeof *data_;
  return true;
}

EntryTable::EntryTable(int dirFd, Identity me) : dirFd_(dirFd), me_(std::move(me)) {}

EntryTable::EntryTable(EntryTable&& other) noexcept {
  *this = std::move(other);
}

EntryTable& EntryTable::operator=(EntryTable&& other) noexcept {
  if (this == &other) return *this;
  dirFd_ = std::move(other.dirFd_);
  me_ = std::move(other.me_);
  chunks_ = std::move(other.chunks_);
  chunkEntries_ = std::move(other.chunkEntries_);
  chunkBytes_ = std::move(other.chunkBytes_);
  zeros_ = std::move(other.zeros_);
  handles_ = std::move(other.handles_);
  pages_ = std::move(other.pages_);
  records_ = std::exchange(other.records_, 0);
  nextToLook_ = std::exchange(other.nextToLook_, 0);
  other.chunks_.clear();
  other.chunkEntries_.clear();
  other.chunkBytes_.clear();
  other.zeros_.clear();
  other.pages_.clear();
  return *this;
}

bool EntryTable::AddName(std::string_view name, std::uint32_t& ref) {
  const std::size_t need = name.size() + 1;
  if (need > ChunkSize) return false;
  // The handle's room first, so that a name is never stored without its entry.
  if (!handles_.Reserve(handles_.Size() + 1)) return false;
  if (chunks_.empty() || chunkBytes_.back() + need > ChunkSize) {
    if (chunks_.size() == MaxChunks) return false;
    // Left uninitialised, so the part of the last chunk not yet written takes no memory; the
    // slack after it lets the orders read a name eight bytes at a time up to its end.
    chunks_.push_back(std::unique_ptr<char[]>(new char[ChunkSize + NameSlack]));
    chunkEntries_.push_back(0);
    chunkBytes_.push_back(0);
  }
  const std::size_t c = chunks_.size() - 1;
  char* at = chunks_.back().get() + chunkBytes_.back();
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = '\0';
  ref = static_cast<std::uint32_t>((c << ChunkBits) | chunkBytes_.back());
  chunkBytes_.back() += static_cast<std::uint32_t>(need);
  ++chunkEntries_.back();
  if (c < zeros_.size()) zeros_[c].clear();  // counted again when next asked for
  return true;
}

bool EntryTable::Add(std::string_view name, std::uint8_t attr) {
  std::uint32_t ref = 0;
  if (!AddName(name, ref)) return false;
  const std::uint32_t kind = (attr & AttrDirectory) != 0 ? KindDirectory
                             : (attr & AttrSystem) != 0  ? KindSystem
                                                         : KindFile;
  handles_.PushBack(kind << KindShift | ref);
  return true;
}

bool EntryTable::Add(std::string_view name, const EntryStat& details) {
  std::uint32_t ref = 0;
  if (!AddName(name, ref)) return false;
  MakeRecordPages(records_ + 1);
  handles_.PushBack(StoreRecord(records_++, ref, details));
  return true;
}

bool EntryTable::Prepend(EntryTable&& front) {
  const std::size_t m = front.Size(), n = Size();
  if (m == 0) return true;
  if (chunks_.size() + front.chunks_.size() > MaxChunks || !handles_.Reserve(n + m)) return false;
  MakeRecordPages(records_ + front.records_);
  // This table's names move up by front's chunks, in the handles and in the records.
  const auto shift = static_cast<std::uint32_t>(front.chunks_.size() << ChunkBits);
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsLooked(handles_[i])) handles_[i] += shift;
  }
  for (std::size_t k = 0; k < records_; ++k) RecordAt(k).Ref += shift;
  // front's records follow this table's.
  for (std::size_t k = 0; k < front.records_; ++k) RecordAt(records_ + k) = front.RecordAt(k);
  handles_.Grow(m);
  std::memmove(handles_.Data() + m, handles_.Data(), n * sizeof(Handle));
  for (std::size_t i = 0; i < m; ++i) {
    const Handle h = front.handles_[i];
    handles_[i] = IsLooked(h) ? static_cast<Handle>(LookedBit | ((h & ~LookedBit) + records_)) : h;
  }
  records_ += front.records_;
  const auto before = [](auto& mine, auto& theirs) {
    theirs.insert(theirs.end(), std::make_move_iterator(mine.begin()),
                  std::make_move_iterator(mine.end()));
    mine = std::move(theirs);
  };
  front.zeros_.resize(front.chunks_.size());
  zeros_.resize(chunks_.size());
  before(chunks_, front.chunks_);
  before(chunkEntries_, front.chunkEntries_);
  before(chunkBytes_, front.chunkBytes_);
  before(zeros_, front.zeros_);
  if (!dirFd_ && front.dirFd_) {
    dirFd_ = std::move(front.dirFd_);
    me_ = std::move(front.me_);
  }
  front = EntryTable();
  nextToLook_ = 0;
  return true;
}

const char* EntryTable::NameAt(std::uint32_t ref) const {
  return chunks_[ref >> ChunkBits].get() + (ref & (ChunkSize - 1));
}

const char* EntryTable::NameOf(Handle h) const {
  return NameAt(ReadingOrderOf(h));
}

std::uint8_t EntryTable::AttrOf(Handle h) const {
  if (IsLooked(h)) return Record(h).Attr;
  const std::uint32_t kind = h >> KindShift;
  std::uint8_t attr = kind == KindDirectory ? AttrDirectory
                      : kind == KindSystem  ? AttrSystem
                                            : AttrArchive;
  const char* name = NameAt(h & RefMask);
  if (name[0] == '.' && std::strcmp(name, "..") != 0) attr |= AttrHidden;
  return attr;
}

const EntryTable::Looked& EntryTable::Record(Handle h) const {
  const std::size_t k = h & ~LookedBit;
  return pages_[k >> RecordPageBits][k & ((std::size_t{1} << RecordPageBits) - 1)];
}

EntryTable::Looked& EntryTable::RecordAt(std::size_t k) {
  return pages_[k >> RecordPageBits][k & ((std::size_t{1} << RecordPageBits) - 1)];
}

EntryStat EntryTable::DetailsOf(Handle h) const {
  const Looked& r = Record(h);
  return {r.Size, r.Time, r.Attr, r.Device, r.Inode};
}

void EntryTable::MakeRecordPages(std::size_t records) {
  const std::size_t pages = (records + (std::size_t{1} << RecordPageBits) - 1) >> RecordPageBits;
  while (pages_.size() < pages) {
    pages_.push_back(std::unique_ptr<Looked[]>(new Looked[std::size_t{1} << RecordPageBits]));
  }
}

EntryTable::Handle EntryTable::StoreRecord(std::size_t k, std::uint32_t ref, const EntryStat& d) {
  Looked& r = RecordAt(k);
  r.Size = d.Size;
  r.Inode = d.Inode;
  r.Ref = ref;
  r.Time = d.Time;
  r.Device = d.Device;
  r.Attr = d.Attr;
  return static_cast<Handle>(LookedBit | k);
}

void EntryTable::LookAt(std::size_t i, std::size_t record) {
  const Handle h = handles_[i];
  const std::uint32_t ref = h & RefMask;
  // An entry gone since the directory was read keeps what the directory said it was.
  const std::optional<EntryStat> d = LookAtEntry(dirFd_.Get(), NameAt(ref), me_);
  handles_[i] = StoreRecord(record, ref, d ? *d : EntryStat{0, PackDosTime(0), AttrOf(h)});
}

EntryStat EntryTable::Details(std::size_t i) {
  if (!Described(i)) {
    MakeRecordPages(records_ + 1);
    LookAt(i, records_++);
  }
  return DetailsOf(handles_[i]);
}

bool EntryTable::DescribeAll(const std::function<bool()>& stop) {
  const std::size_t n = Size();
  const std::size_t missing = n - records_;
  if (missing == 0) return true;
  if (stop && stop()) return false;
  // Every page exists before the workers start, so each of them only writes the records it
  // numbers and the places of its own batches.
  MakeRecordPages(n);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = missing < ParallelFrom ? 1 : std::min<std::size_t>(cores, 8u);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> record{records_};
  std::atomic<bool> halt{false};
  auto range = [&](std::size_t from) {
    for (std::size_t i = from; i < std::min(n, from + Batch); ++i) {
      if (!Described(i)) LookAt(i, record.fetch_add(1, std::memory_order_relaxed));
    }
  };
  auto work = [&] {
    while (!halt.load(std::memory_order_relaxed)) {
      const std::size_t from = next.fetch_add(Batch);
      if (from >= n) return;
      range(from);
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(workers - 1);
  try {
    for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones started and this one share the work.
  }
  // This thread's share, with the question between its batches.
  bool stopped = false;
  for (;;) {
    const std::size_t from = next.fetch_add(Batch);
    if (from >= n) break;
    range(from);
    if (stop && stop()) {
      stopped = true;
      halt = true;
      break;
    }
  }
  for (std::thread& t : pool) t.join();
  records_ = record.load();
  return !stopped;
}

bool EntryTable::DescribeSome(std::size_t count) {
  const std::size_t n = Size();
  for (; nextToLook_ < n && count > 0; ++nextToLook_) {
    if (Described(nextToLook_)) continue;
    MakeRecordPages(records_ + 1);
    LookAt(nextToLook_, records_++);
    --count;
  }
  return nextToLook_ < n;
}

std::size_t EntryTable::PlaceInReading(std::uint32_t ref) const {
  const std::size_t c = ref >> ChunkBits, offset = ref & (ChunkSize - 1);
  std::size_t place = 0;
  for (std::size_t k = 0; k < c; ++k) place += chunkEntries_[k];
  // Each name before this one in its chunk ended with a zero before it.
  if (zeros_.size() <= c) zeros_.resize(chunks_.size());
  std::vector<std::uint32_t>& blocks = zeros_[c];
  const char* chunk = chunks_[c].get();
  if (blocks.empty()) {
    const std::size_t used = chunkBytes_[c];
    std::uint32_t count = 0;
    for (std::size_t at = 0; at < used; at += std::size_t{1} << ZeroBlockBits) {
      blocks.push_back(count);
      const std::size_t end = std::min(used, at + (std::size_t{1} << ZeroBlockBits));
      count += static_cast<std::uint32_t>(std::count(chunk + at, chunk + end, '\0'));
    }
  }
  const std::size_t block = offset >> ZeroBlockBits;
  const std::size_t from = block << ZeroBlockBits;
  return place + blocks[block] +
         static_cast<std::size_t>(std::count(chunk + from, chunk + offset, '\0'));
}

FileEntry EntryTable::Entry(std::size_t i) {
  const EntryStat d = Details(i);
  FileEntry e;
  e.Name = NameView(i);
  e.Attr = d.Attr;
  e.Time = d.Time;
  e.Size = d.Size;
  e.Seq = static_cast<std::int32_t>(PlaceInReading(ReadingOrderOf(handles_[i])) + 1);
  e.Device = d.Device;
  e.Inode = d.Inode;
  return e;
}

}  // namespace vornis
