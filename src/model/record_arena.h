// RecordArena: the memory the item tables of one request's records come from.
// While a RecordArena::Scope is open on a thread, every item table and record
// list made on it takes its storage from the arena (found through current()),
// which the scope's end resets in one step instead of freeing block by block.
// The chunks a request took are kept for the next one, up to kKeptChunkBytes
// (beyond that they go back to the heap), so that requests of the same size
// reuse the same memory instead of the heap being trimmed and faulted in
// again on every call. Tables made outside any scope use the heap as usual.
//
// Nothing made inside a scope may outlive it: its memory is reused by the next
// call. Debug builds hold the arena to that: they count the blocks handed out
// and not yet given back, and closing a scope while any is still held (a
// record of the call kept past its end) stops the program with a message.
#ifndef TALVIK_MODEL_RECORD_ARENA_H_
#define TALVIK_MODEL_RECORD_ARENA_H_

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <memory_resource>

namespace talvik {

class RecordArena {
 public:
  // The most bytes of chunks beyond the first the arena keeps between calls:
  // enough for spells of hundreds of episodes, and no more, so that one huge
  // request does not hold its memory for the process's life.
  static constexpr std::size_t kKeptChunkBytes = std::size_t{16} << 20;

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
  // The heap as the arena's chunks come from it: a chunk given back is kept,
  // up to kKeptChunkBytes, and handed out again when a chunk of its size and
  // alignment is asked for (each call asks for the same growing sizes).
  class KeptChunks final : public std::pmr::memory_resource {
   public:
    KeptChunks() = default;
    KeptChunks(const KeptChunks&) = delete;
    KeptChunks& operator=(const KeptChunks&) = delete;
    ~KeptChunks() override;

   private:
    struct Chunk {
      void* block;
      std::size_t bytes;
      std::size_t alignment;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
      return this == &other;
    }

    // A fixed array, so that keeping a chunk never allocates.
    std::array<Chunk, 32> kept_{};
    std::size_t count_ = 0;
    std::size_t keptBytes_ = 0;
  };

  // The arena's resource as debug builds hand it out: it counts the blocks
  // taken from the arena and not yet given back.
  class HeldBlockCount final : public std::pmr::memory_resource {
   public:
    explicit HeldBlockCount(std::pmr::memory_resource& arena) : arena_(arena) {}
    // Stops the program when a block is still held.
    void expectNoneHeld() const;

   private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
      return this == &other;
    }

    std::pmr::memory_resource& arena_;
    std::size_t held_ = 0;
  };

  std::pmr::memory_resource* handedOut();

  std::atomic<bool> open_{false};
  std::unique_ptr<std::byte[]> firstChunk_;
  KeptChunks chunks_;  // before resource_, which gives its chunks back to it
  std::pmr::monotonic_buffer_resource resource_;
  HeldBlockCount heldBlocks_{resource_};
};

}  // namespace talvik

#endif  // TALVIK_MODEL_RECORD_ARENA_H_
