#include "model/record_arena.h"

#include <atomic>
#include <thread>

namespace talvik {

namespace {

// Enough for the tables of a spell of a dozen episodes; a larger request takes
// further chunks from the heap, freed when its scope ends.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;

// The one open arena of the process and the thread it is open on. Not a
// thread-local: a thread-local in a library that is loaded and unloaded at run
// time outlives it in the threads' TLS, where leak checkers and unloading trip
// over it. One open arena serves the usual host, which calls one export at a
// time; a call on another thread meanwhile works on the heap.
std::atomic<bool> slotTaken{false};
std::atomic<std::thread::id> openThread{};
std::atomic<std::pmr::memory_resource*> openResource{nullptr};

}  // namespace

RecordArena::RecordArena()
    : firstChunk_(std::make_unique<std::byte[]>(kFirstChunk)),
      resource_(firstChunk_.get(), kFirstChunk, std::pmr::new_delete_resource()) {}

std::pmr::memory_resource* RecordArena::current() {
  if (slotTaken.load(std::memory_order_acquire) &&
      openThread.load(std::memory_order_acquire) == std::this_thread::get_id()) {
    return openResource.load(std::memory_order_relaxed);
  }
  return std::pmr::new_delete_resource();
}

RecordArena::Scope::Scope(RecordArena& arena) {
  if (slotTaken.exchange(true, std::memory_order_acq_rel)) return;
  held_ = &arena;
  openResource.store(&arena.resource_, std::memory_order_relaxed);
  openThread.store(std::this_thread::get_id(), std::memory_order_release);
}

RecordArena::Scope::~Scope() {
  if (held_ == nullptr) return;
  openThread.store(std::thread::id(), std::memory_order_release);
  openResource.store(nullptr, std::memory_order_relaxed);
  held_->resource_.release();
  slotTaken.store(false, std::memory_order_release);
}

}  // namespace talvik
