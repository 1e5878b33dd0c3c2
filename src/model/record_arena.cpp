#include "model/record_arena.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace talvik {

namespace {

// Enough for the tables of a spell of a dozen episodes; a larger request takes
// further chunks, kept for the next (KeptChunks).
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;

// The resource of the arena open on this thread, or null. A pointer with no
// destructor, so that nothing of it outlives a library unloaded at run time.
thread_local std::pmr::memory_resource* openResource = nullptr;

}  // namespace

RecordArena::RecordArena()
    : firstChunk_(std::make_unique<std::byte[]>(kFirstChunk)),
      resource_(firstChunk_.get(), kFirstChunk, &chunks_) {}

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

RecordArena::KeptChunks::~KeptChunks() {
  for (std::size_t i = 0; i < count_; ++i) {
    ::operator delete (kept_[i].block, std::align_val_t{kept_[i].alignment});
  }
}

void* RecordArena::KeptChunks::do_allocate(std::size_t bytes, std::size_t alignment) {
  for (std::size_t i = 0; i < count_; ++i) {
    if (kept_[i].bytes != bytes || kept_[i].alignment != alignment) continue;
    void* block = kept_[i].block;
    keptBytes_ -= bytes;
    kept_[i] = kept_[--count_];
    return block;
  }
  return ::operator new (bytes, std::align_val_t{alignment});
}

void RecordArena::KeptChunks::do_deallocate(void* block, std::size_t bytes, std::size_t alignment) {
  if (count_ < kept_.size() && keptBytes_ + bytes <= kKeptChunkBytes) {
    kept_[count_++] = {block, bytes, alignment};
    keptBytes_ += bytes;
    return;
  }
  ::operator delete (block, std::align_val_t{alignment});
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
