// ReaderStackMemory: the allocator of the request reader's stack of open
// containers. Its first block is room inside the object itself, enough for a
// request nested about a hundred deep, so reading one costs the heap nothing;
// deeper nesting moves the stack to the heap, where it grows as with
// RapidJSON's own allocator. RapidJSON frees through a static Free, so each
// block starts with a tag saying where it lives.
//
// RapidJSON's MemoryPoolAllocator over a buffer of the same room reads as
// cheaply (process_bench's CountProcess under callgrind within 0.15 % either
// way on every workload), but it frees nothing until the read ends, so a stack
// that outgrows its chunks keeps every chunk it grew through: a request of
// 19.5 MiB nested ten million deep took 294 MiB more resident memory to read
// with it, 99 MiB with this (the request's copy included).
#ifndef TALVIK_PLUGIN_READER_STACK_MEMORY_H_
#define TALVIK_PLUGIN_READER_STACK_MEMORY_H_

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace talvik {

class ReaderStackMemory {
 public:
  static constexpr bool kNeedFree = true;

  ReaderStackMemory() = default;
  ReaderStackMemory(const ReaderStackMemory&) = delete;
  ReaderStackMemory& operator=(const ReaderStackMemory&) = delete;

  void* Malloc(size_t size) {
    if (size == 0) return nullptr;
    if (!roomTaken_ && size <= kRoom) {
      roomTaken_ = true;
      return Tagged(room_, kInRoom);
    }
    void* block = std::malloc(kTag + size);
    return block ? Tagged(block, kOnHeap) : nullptr;
  }

  void* Realloc(void* original, size_t originalSize, size_t newSize) {
    if (original == nullptr) return Malloc(newSize);
    if (newSize == 0) {
      Free(original);
      return nullptr;
    }
    if (!InRoom(original)) {
      void* block = std::realloc(Start(original), kTag + newSize);
      return block ? Tagged(block, kOnHeap) : nullptr;
    }
    if (newSize <= kRoom) return original;
    void* moved = Malloc(newSize);
    if (moved) std::memcpy(moved, original, originalSize);
    return moved;
  }

  static void Free(void* block) {
    if (block != nullptr && !InRoom(block)) std::free(Start(block));
  }

 private:
  static constexpr size_t kTag = alignof(std::max_align_t);  // keeps blocks aligned
  static constexpr size_t kRoom = 1024;
  static constexpr unsigned char kInRoom = 1;
  static constexpr unsigned char kOnHeap = 2;

  static void* Tagged(void* start, unsigned char where) {
    *static_cast<unsigned char*>(start) = where;
    return static_cast<unsigned char*>(start) + kTag;
  }
  static unsigned char* Start(void* block) { return static_cast<unsigned char*>(block) - kTag; }
  static bool InRoom(void* block) { return *Start(block) == kInRoom; }

  alignas(std::max_align_t) unsigned char room_[kTag + kRoom];
  bool roomTaken_ = false;
};

}  // namespace talvik

#endif  // TALVIK_PLUGIN_READER_STACK_MEMORY_H_
