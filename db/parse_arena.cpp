#include "db/parse_arena.h"

#include <sys/mman.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VORNIS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VORNIS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
constexpr std::size_t RedZone = 64;  // between blocks, so an overrun is still caught
#else
#define VORNIS_POISON(p, n) ((void)(p), (void)(n))
#define VORNIS_UNPOISON(p, n) ((void)(p), (void)(n))
constexpr std::size_t RedZone = 0;
#endif

namespace vornis {
namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;
constexpr std::size_t Alignment = 64;

thread_local ParseArena* current = nullptr;

void* ParserAllocate(std::size_t bytes) {
  if (current != nullptr)
    if (void* p = current->Allocate(bytes)) return p;
  return std::malloc(bytes);
}

// A block from an arena goes back with the arena; the document is gone before the arena is.
void ParserFree(void* p) {
  if (current != nullptr && current->Holds(p)) return;
  std::free(p);
}

void HookParser() {
  static std::once_flag once;
  std::call_once(once, [] { pugi::set_memory_management_functions(ParserAllocate, ParserFree); });
}

}  // namespace

ParseArena::ParseArena(std::size_t capacity, std::size_t expected) {
  // Below half a large page, zeroing one costs more than the faults it saves, and the heap
  // does as well as a mapping of small pages would.
  if (capacity == 0 || expected < LargePage / 2) return;
  // One large page more than asked, so the room can start on a large-page boundary.
  const std::size_t rounded = (capacity + LargePage - 1) / LargePage * LargePage;
  void* m = ::mmap(nullptr, rounded + LargePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) return;
  mapped_ = rounded + LargePage;
  char* start = static_cast<char*>(m);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  base_ = start + ((LargePage - address % LargePage) % LargePage);
  capacity_ = rounded;
  // No large pages are asked for: where the kernel compacts memory to make them at the fault
  // (the usual "madvise" defrag setting), one read in ten took three to four times as long as
  // the others; small pages cost a few milliseconds more on the median and nothing more.
  VORNIS_POISON(base_, capacity_);
  mapStart_ = start;
}

ParseArena::~ParseArena() {
  if (mapStart_ == nullptr) return;
  VORNIS_UNPOISON(base_, capacity_);
  ::munmap(mapStart_, mapped_);
}

void* ParseArena::Allocate(std::size_t bytes) {
  const std::size_t start = (used_ + RedZone + Alignment - 1) / Alignment * Alignment;
  if (base_ == nullptr || start > capacity_ || bytes > capacity_ - start) return nullptr;
  used_ = start + bytes;
  VORNIS_UNPOISON(base_ + start, bytes);
  return base_ + start;
}

bool ParseArena::Holds(const void* p) const {
  const auto a = reinterpret_cast<std::uintptr_t>(p), b = reinterpret_cast<std::uintptr_t>(base_);
  return base_ != nullptr && a >= b && a - b < capacity_;
}

ParseArena::Use::Use(ParseArena& arena) : previous_(current) {
  HookParser();
  current = &arena;
}

ParseArena::Use::~Use() {
  current = previous_;
}

}  // namespace vornis
