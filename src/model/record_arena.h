// RecordArena: the memory the item tables of one request's records come from.
// While a RecordArena::Scope is open on a thread, every item table made on it
// takes its storage from the arena, which the scope's end resets in one step
// instead of freeing block by block; the arena's first chunk is kept for the
// next request. Tables made outside any scope use the heap as usual. Records
// made inside a scope must not outlive it.
#ifndef TALVIK_MODEL_RECORD_ARENA_H_
#define TALVIK_MODEL_RECORD_ARENA_H_

#include <atomic>
#include <cstddef>
#include <memory>
#include <memory_resource>

namespace talvik {

class RecordArena {
 public:
  RecordArena();
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;

  // The resource tables made now on this thread take their storage from.
  static std::pmr::memory_resource* current();

  // Opens the arena for this thread. A scope nested on the same thread shares
  // the arena already open there; a scope on another thread while this arena
  // is open (a host breaking the one-call-at-a-time rule) leaves its tables on
  // the heap. Arenas of different processors open on their threads side by
  // side.
  class Scope {
   public:
    explicit Scope(RecordArena& arena);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    RecordArena* held_ = nullptr;
  };

 private:
  std::atomic<bool> open_{false};
  std::unique_ptr<std::byte[]> firstChunk_;
  std::pmr::monotonic_buffer_resource resource_;
};

}  // namespace talvik

#endif  // TALVIK_MODEL_RECORD_ARENA_H_
