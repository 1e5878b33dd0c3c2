#include "model/record_arena.h"

namespace talvik {

namespace {

// Enough for the tables of a spell of a dozen episodes; a larger request takes
// further chunks from the heap, freed when its scope ends.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;

// A plain pointer, so the thread-local needs no destructor (one would keep the
// plug-in from ever being unloaded).
thread_local std::pmr::memory_resource* currentResource = nullptr;

}  // namespace

RecordArena::RecordArena()
    : firstChunk_(std::make_unique<std::byte[]>(kFirstChunk)),
      resource_(firstChunk_.get(), kFirstChunk, std::pmr::new_delete_resource()) {}

std::pmr::memory_resource* RecordArena::current() {
  return currentResource != nullptr ? currentResource : std::pmr::new_delete_resource();
}

RecordArena::Scope::Scope(RecordArena& arena) {
  if (currentResource != nullptr || arena.open_.exchange(true)) return;
  held_ = &arena;
  currentResource = &arena.resource_;
}

RecordArena::Scope::~Scope() {
  if (held_ == nullptr) return;
  currentResource = nullptr;
  held_->resource_.release();
  held_->open_.store(false);
}

}  // namespace talvik
