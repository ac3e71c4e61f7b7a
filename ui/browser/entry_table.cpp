#include "ui/browser/entry_table.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include "ui/browser/dir_reader.h"

namespace vornis {
namespace {

constexpr std::uint8_t Looked = 0x80;
constexpr std::size_t ChunkSize = std::size_t{1} << 20;
constexpr std::size_t MaxChunks = std::size_t{1} << (32 - 20);
// Below this many entries to look at, threads cost more than they save.
constexpr std::size_t ParallelFrom = 4096;
// Small enough that a stop asked for between batches comes soon even with a cold cache.
constexpr std::size_t Batch = 256;

}  // namespace

EntryTable::EntryTable(int dirFd, Identity me) : dirFd_(dirFd), me_(std::move(me)) {}

bool EntryTable::AddName(std::string_view name) {
  const std::size_t need = name.size() + 1;
  if (need > ChunkSize || name_.size() >= UINT32_MAX - 1) return false;
  if (chunks_.empty() || chunkUsed_ + need > ChunkSize) {
    if (chunks_.size() == MaxChunks) return false;
    // Left uninitialised, so the part of the last chunk not yet written takes no memory.
    chunks_.push_back(std::unique_ptr<char[]>(new char[ChunkSize]));
    chunkUsed_ = 0;
  }
  char* at = chunks_.back().get() + chunkUsed_;
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = '\0';
  name_.push_back(static_cast<std::uint32_t>(((chunks_.size() - 1) << ChunkBits) | chunkUsed_));
  chunkUsed_ += need;
  return true;
}

bool EntryTable::Add(std::string_view name, std::uint8_t attr) {
  if (!AddName(name)) return false;
  attr_.push_back(static_cast<std::uint8_t>(attr & ~Looked));
  return true;
}

bool EntryTable::Add(std::string_view name, const EntryStat& details) {
  if (!AddName(name)) return false;
  attr_.push_back(0);
  Store(attr_.size() - 1, details);
  return true;
}

void EntryTable::Arrange(const std::vector<std::uint32_t>& order) {
  std::vector<std::uint32_t> names(order.size());
  std::vector<std::uint8_t> attrs(order.size());
  std::vector<std::pair<std::size_t, EntryStat>> looked;
  for (std::size_t k = 0; k < order.size(); ++k) {
    names[k] = name_[order[k]];
    attrs[k] = attr_[order[k]];
    if (Described(order[k])) looked.emplace_back(k, Details(order[k]));
  }
  name_ = std::move(names);
  attr_ = std::move(attrs);
  pages_.clear();
  for (const auto& [k, d] : looked) Store(k, d);
  nextToLook_ = 0;
}

const char* EntryTable::Name(std::size_t i) const {
  const std::uint32_t at = name_[i];
  return chunks_[at >> ChunkBits].get() + (at & (ChunkSize - 1));
}

std::string_view EntryTable::NameView(std::size_t i) const {
  return Name(i);
}

std::uint8_t EntryTable::KnownAttr(std::size_t i) const {
  return static_cast<std::uint8_t>(attr_[i] & ~Looked);
}

bool EntryTable::Described(std::size_t i) const {
  return (attr_[i] & Looked) != 0;
}

EntryTable::Page& EntryTable::PageOf(std::size_t i) {
  const std::size_t p = i >> PageBits;
  if (pages_.size() <= p) pages_.resize(p + 1);
  if (!pages_[p]) pages_[p] = std::make_unique<Page>();
  return *pages_[p];
}

void EntryTable::Store(std::size_t i, const EntryStat& d) {
  Page& page = PageOf(i);
  const std::size_t k = i & ((std::size_t{1} << PageBits) - 1);
  page.Size[k] = d.Size;
  page.Time[k] = d.Time;
  page.Inode[k] = d.Inode;
  page.Device[k] = d.Device;
  attr_[i] = static_cast<std::uint8_t>(d.Attr | Looked);
}

void EntryTable::LookAt(std::size_t i) {
  // An entry gone since the directory was read keeps what the directory said it was.
  const std::optional<EntryStat> d = LookAtEntry(dirFd_.Get(), Name(i), me_);
  Store(i, d ? *d : EntryStat{0, PackDosTime(0), KnownAttr(i)});
}

EntryStat EntryTable::Details(std::size_t i) {
  if (!Described(i)) LookAt(i);
  const Page& page = *pages_[i >> PageBits];
  const std::size_t k = i & ((std::size_t{1} << PageBits) - 1);
  return {page.Size[k], page.Time[k], KnownAttr(i), page.Device[k], page.Inode[k]};
}

void EntryTable::DescribeRange(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (!Described(i)) LookAt(i);
  }
}

bool EntryTable::DescribeAll(const std::function<bool()>& stop) {
  const std::size_t n = Size();
  std::size_t missing = 0;
  for (std::size_t i = 0; i < n; ++i) missing += Described(i) ? 0u : 1u;
  if (missing == 0) return true;
  if (stop && stop()) return false;
  // Every page exists before the workers start, so each of them only writes the entries of
  // its own batches.
  for (std::size_t i = 0; i < n; i += std::size_t{1} << PageBits) PageOf(i);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = missing < ParallelFrom ? 1 : std::min<std::size_t>(cores, 8u);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> halt{false};
  auto work = [&] {
    while (!halt.load(std::memory_order_relaxed)) {
      const std::size_t from = next.fetch_add(Batch);
      if (from >= n) return;
      DescribeRange(from, std::min(n, from + Batch));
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
    DescribeRange(from, std::min(n, from + Batch));
    if (stop && stop()) {
      stopped = true;
      halt = true;
      break;
    }
  }
  for (std::thread& t : pool) t.join();
  return !stopped;
}

bool EntryTable::DescribeSome(std::size_t count) {
  const std::size_t n = Size();
  for (; nextToLook_ < n && count > 0; ++nextToLook_) {
    if (Described(nextToLook_)) continue;
    LookAt(nextToLook_);
    --count;
  }
  return nextToLook_ < n;
}

std::size_t EntryTable::DescribedCount() const {
  std::size_t looked = 0;
  for (std::size_t i = 0; i < Size(); ++i) looked += Described(i) ? 1u : 0u;
  return looked;
}

FileEntry EntryTable::Entry(std::size_t i) {
  const EntryStat d = Details(i);
  FileEntry e;
  e.Name = NameView(i);
  e.Attr = d.Attr;
  e.Time = d.Time;
  e.Size = d.Size;
  e.Seq = static_cast<std::int32_t>(i + 1);
  e.Device = d.Device;
  e.Inode = d.Inode;
  return e;
}

}  // namespace vornis
