#pragma once
// Memory for reading one database: a single mapping, handed out front to back and given back
// whole. A list of megabytes becomes a tree of hundreds of thousands of small nodes, none of
// which is freed on its own. Small pages only: large ones asked for at the fault stalled one
// read in ten on the kernel's compaction.

#include <cstddef>

namespace vornis {

class ParseArena {
 public:
  // Reserves room for capacity bytes (address space only until used), of which about the
  // first expected will be used. Holds nothing (Allocate then always returns nullptr, and the
  // heap serves) when expected is below a megabyte, where the heap does as well, or when the
  // system refuses the mapping.
  ParseArena(std::size_t capacity, std::size_t expected);
  ~ParseArena();
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  // bytes of memory aligned for any object, or nullptr when the room is used up.
  void* Allocate(std::size_t bytes);
  bool Holds(const void* p) const;

  // While one is alive, the XML parser on this thread takes its memory from the arena (and from
  // the heap once the arena is full). Every document parsed under it must be gone before it is.
  class Use {
   public:
    explicit Use(ParseArena& arena);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    ParseArena* previous_;
  };

 private:
  char* mapStart_ = nullptr;
  char* base_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t mapped_ = 0;
  std::size_t used_ = 0;
};

}  // namespace vornis
