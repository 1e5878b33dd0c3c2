/*
 * Keeps one anonymous shared mapping cut into equal slots, with a stack of free indices, so the
 * slot given back last is handed out first.
 */
#include "host/batch/shared_slots.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

namespace talvik::host {

SharedSlots::~SharedSlots() {
  if (base_) munmap(base_, count_ * kSlotBytes);
}

bool SharedSlots::map(size_t count, std::string& error) {
  void* memory = mmap(nullptr, count * kSlotBytes, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) {
    error = std::string("cannot share memory with the workers: ") + std::strerror(errno);
    return false;
  }
  base_ = static_cast<char*>(memory);
  count_ = count;
  free_.clear();
  // Pushed from the highest down to leave 0 on top: with a count of 4, the first take() returns 0.
  for (size_t i = count; i-- > 0;) free_.push_back(static_cast<int>(i));
  return true;
}

int SharedSlots::take() {
  if (free_.empty()) return -1;
  const int slot = free_.back();
  free_.pop_back();
  return slot;
}

void SharedSlots::give(int slot) {
  if (slot >= 0) free_.push_back(slot);
}

}  // namespace talvik::host
