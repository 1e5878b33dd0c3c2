#include "model/record_arena.h"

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

RecordArena::Scope::Scope(RecordArena& arena) {
  if (openResource != nullptr || arena.open_.exchange(true, std::memory_order_acquire)) return;
  held_ = &arena;
  openResource = &arena.resource_;
}

RecordArena::Scope::~Scope() {
  if (held_ == nullptr) return;
  openResource = nullptr;
  held_->resource_.release();
  held_->open_.store(false, std::memory_order_release);
}

}  // namespace talvik
