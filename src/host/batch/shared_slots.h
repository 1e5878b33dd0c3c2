// SharedSlots: memory the command shares with its worker processes, mapped
// before they are forked, in which a batch's text goes to a worker and its
// output comes back without passing through a pipe: a pipe copies every
// byte twice in the kernel and wakes the command for every 64 KiB, which
// holds all the workers back once there are many. Each slot has room for
// one batch and its output; the command takes a free slot for each batch it
// hands out and gives it back with the result. What does not fit travels in
// the frame as before (see batch_wire.h).
#ifndef TALVIK_HOST_BATCH_SHARED_SLOTS_H_
#define TALVIK_HOST_BATCH_SHARED_SLOTS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace talvik::host {

class SharedSlots {
 public:
  // Room in each slot. The pages are only taken from the system as they are
  // written, so a slot costs what its largest batch and output used.
  static constexpr size_t kInputBytes = size_t{4} << 20;
  static constexpr size_t kOutputBytes = size_t{12} << 20;

  SharedSlots() = default;
  ~SharedSlots();
  SharedSlots(const SharedSlots&) = delete;
  SharedSlots& operator=(const SharedSlots&) = delete;

  // Maps `count` slots, all free; false, with `error` set, when the system
  // refused (the frames then carry everything).
  bool map(size_t count, std::string& error);
  size_t count() const { return count_; }

  // A free slot's index, or -1 when every slot is taken.
  int take();
  void give(int slot);

  char* input(int slot) const { return base_ + static_cast<size_t>(slot) * kSlotBytes; }
  char* output(int slot) const { return input(slot) + kInputBytes; }

 private:
  static constexpr size_t kSlotBytes = kInputBytes + kOutputBytes;

  char* base_ = nullptr;
  size_t count_ = 0;
  std::vector<int> free_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_SHARED_SLOTS_H_
