#include "model/record_arena.h"

#include <cstdio>
#include <cstdlib>

namespace talvik {

namespace {

// Enough for the tables of a spell of a dozen episodes; a larger request takes
// further chunks from the heap, freed when its scope ends.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;

// The resource of the arena open on this thread, or null. A pointer with no
// destructor, so that nothing of it outlives a library unloaded at run time.
thread_local std::pmr::memory_resource* openResource = nullptr;

}  // namespace

RecordArena::RecordArena()
    : firstChunk_(std::make_unique<std::byte[]>(kFirstChunk)),
      resource_(firstChunk_.get(), kFirstChunk, std::pmr::new_delete_resource()) {}

std::pmr::memory_resource* RecordArena::current() {
  return openResource != nullptr ? openResource : std::pmr::new_delete_resource();
}

// Counting costs two calls through a resource for every block, so only debug
// builds (the sanitizer builds among them) pay for it.
std::pmr::memory_resource* RecordArena::handedOut() {
#ifdef NDEBUG
  return &resource_;
#else
  return &heldBlocks_;
#endif
}

RecordArena::Scope::Scope(RecordArena& arena) {
  if (openResource != nullptr || arena.open_.exchange(true, std::memory_order_acquire)) return;
  held_ = &arena;
  openResource = arena.handedOut();
}

RecordArena::Scope::~Scope() {
  if (held_ == nullptr) return;
  openResource = nullptr;
  held_->heldBlocks_.expectNoneHeld();
  held_->resource_.release();
  held_->open_.store(false, std::memory_order_release);
}

void RecordArena::HeldBlockCount::expectNoneHeld() const {
  if (held_ == 0) return;
  std::fprintf(stderr,
               "talvik: %zu blocks of a call's record arena are still held when the call ends: "
               "a record made in the call outlives it\n",
               held_);
  std::abort();
}

void* RecordArena::HeldBlockCount::do_allocate(std::size_t bytes, std::size_t alignment) {
  void* block = arena_.allocate(bytes, alignment);
  ++held_;
  return block;
}

void RecordArena::HeldBlockCount::do_deallocate(void* block, std::size_t bytes,
                                                std::size_t alignment) {
  --held_;
  arena_.deallocate(block, bytes, alignment);
}

}  // namespace talvik
