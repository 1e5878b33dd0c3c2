#include "plugin/reader_stack_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace talvik {
namespace {

void Fill(void* block, size_t size) {
  for (size_t i = 0; i < size; ++i)
    static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(i * 7);
}

bool Holds(const void* block, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (static_cast<const unsigned char*>(block)[i] != static_cast<unsigned char>(i * 7))
      return false;
  }
  return true;
}

// The reader grows its stack by half again each time; every step must keep
// what the stack held, in the room or on the heap, and every block must be
// aligned for what the reader stores.
TEST(ReaderStackMemoryTest, GrowsFromItsRoomOntoTheHeapKeepingTheContents) {
  ReaderStackMemory memory;
  const void* room = nullptr;
  void* stack = nullptr;
  size_t capacity = 0;
  for (const size_t next : {256u, 384u, 576u, 864u, 1296u, 1944u, 100000u, 150000u}) {
    stack = memory.Realloc(stack, capacity, next);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % alignof(std::max_align_t), 0u);
    if (room == nullptr) room = stack;
    EXPECT_EQ(stack == room, next <= 1024) << next;
    EXPECT_TRUE(Holds(stack, capacity)) << next;
    Fill(stack, next);
    capacity = next;
  }
  ReaderStackMemory::Free(stack);

  // Once the room is taken, a further block comes from the heap.
  ReaderStackMemory second;
  void* first = second.Malloc(64);
  void* other = second.Malloc(64);
  EXPECT_NE(first, other);
  ReaderStackMemory::Free(other);
  ReaderStackMemory::Free(first);
  ReaderStackMemory::Free(nullptr);
  EXPECT_EQ(second.Realloc(second.Malloc(32), 32, 0), nullptr);
}

}  // namespace
}  // namespace talvik
