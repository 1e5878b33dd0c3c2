// RecordAllocator: the allocator of the records' lists. A list takes its
// storage from the RecordArena open on this thread when the list is made (or
// copied), else from the heap, as the item tables do; so a list of a request's
// record grows inside the arena and is never freed piece by piece. Moving a
// list keeps the storage it has; assigning one copies or moves the elements into
// the storage of the list assigned to, since the two may come from different
// arenas.
#ifndef TALVIK_MODEL_RECORD_ALLOCATOR_H_
#define TALVIK_MODEL_RECORD_ALLOCATOR_H_

#include <memory_resource>

#include "model/record_arena.h"

namespace talvik {

template <typename T>
class RecordAllocator : public std::pmr::polymorphic_allocator<T> {
 public:
  using value_type = T;

  RecordAllocator() noexcept : std::pmr::polymorphic_allocator<T>(RecordArena::current()) {}
  template <typename U>
  RecordAllocator(const RecordAllocator<U>& other) noexcept
      : std::pmr::polymorphic_allocator<T>(other.resource()) {}

  // A copy belongs where it is made, not where its source was.
  RecordAllocator select_on_container_copy_construction() const { return RecordAllocator(); }

  template <typename U>
  struct rebind {
    using other = RecordAllocator<U>;
  };
};

}  // namespace talvik

#endif  // TALVIK_MODEL_RECORD_ALLOCATOR_H_
