// ItemNameStore: the text of the names an item table holds that are not
// constants of model/item_names.h, copied into chunks taken from the table's
// memory, so that every entry's name is a view that never moves and costs no
// string of its own (no allocation for a long one, nothing to destroy). In a
// request's arena the chunks are given back with the arena.
#ifndef TALVIK_MODEL_ITEM_NAME_STORE_H_
#define TALVIK_MODEL_ITEM_NAME_STORE_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory_resource>
#include <string_view>
#include <utility>

namespace talvik {

class ItemNameStore {
 public:
  explicit ItemNameStore(std::pmr::memory_resource* memory) : memory_(memory) {}
  ItemNameStore(ItemNameStore&& other) noexcept
      : memory_(other.memory_),
        chunks_(std::exchange(other.chunks_, nullptr)),
        free_(std::exchange(other.free_, nullptr)),
        room_(std::exchange(other.room_, 0)) {}
  ItemNameStore(const ItemNameStore&) = delete;
  ItemNameStore& operator=(const ItemNameStore&) = delete;
  ItemNameStore& operator=(ItemNameStore&&) = delete;
  ~ItemNameStore() { clear(); }

  // A copy of `name` that lives as long as the store (until clear()).
  std::string_view keep(std::string_view name) {
    if (name.empty()) return {};
    if (name.size() > room_) addChunk(std::max(kChunkText, name.size()));
    char* text = free_;
    std::memcpy(text, name.data(), name.size());
    free_ += name.size();
    room_ -= name.size();
    return {text, name.size()};
  }

  void clear() {
    while (chunks_ != nullptr) {
      Chunk* next = chunks_->next;
      memory_->deallocate(chunks_, sizeof(Chunk) + chunks_->size, alignof(Chunk));
      chunks_ = next;
    }
    free_ = nullptr;
    room_ = 0;
  }

 private:
  // Room for the names of a record of a few dozen items.
  static constexpr size_t kChunkText = 384;

  struct Chunk {
    Chunk* next;
    size_t size;  // of the text that follows
  };

  void addChunk(size_t size) {
    void* block = memory_->allocate(sizeof(Chunk) + size, alignof(Chunk));
    chunks_ = new (block) Chunk{chunks_, size};
    free_ = reinterpret_cast<char*>(chunks_ + 1);
    room_ = size;
  }

  std::pmr::memory_resource* memory_;
  Chunk* chunks_ = nullptr;
  char* free_ = nullptr;
  size_t room_ = 0;
};

}  // namespace talvik

#endif  // TALVIK_MODEL_ITEM_NAME_STORE_H_
