// BoundedOutputStream: the output stream over a host's buffer. It
// stores what fits, counts everything, and on Terminate stores the closing NUL,
// so a host learns from the count how large a buffer the whole text needs.
#ifndef TALVIK_PLUGIN_BOUNDED_OUTPUT_STREAM_H_
#define TALVIK_PLUGIN_BOUNDED_OUTPUT_STREAM_H_

#include <cstddef>
#include <cstring>
#include <string_view>

namespace talvik {

class BoundedOutputStream {
 public:
  // A null buffer is treated as one of size 0: nothing is ever stored.
  BoundedOutputStream(char* buffer, unsigned size) : buffer_(buffer), size_(buffer ? size : 0) {}

  BoundedOutputStream(const BoundedOutputStream&) = delete;
  BoundedOutputStream& operator=(const BoundedOutputStream&) = delete;

  void put(char c) {
    if (position_ < size_) buffer_[position_] = c;
    ++position_;
  }
  // Stores as much of `text` as fits and counts all of it.
  void write(std::string_view text) {
    if (text.empty()) return;
    if (position_ < size_) {
      const std::size_t room = size_ - position_;
      std::memcpy(buffer_ + position_, text.data(), text.size() < room ? text.size() : room);
    }
    position_ += text.size();
  }

  // Stores the NUL after the text: at the current position when it fits (the
  // position then counts it), else in the buffer's last byte, truncating.
  void Terminate();

  // Characters written so far (plus the NUL once Terminate stored it in place),
  // saturated at the largest unsigned so a count can never wrap to "it fit".
  unsigned count() const;

 private:
  char* const buffer_;
  const std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace talvik

#endif  // TALVIK_PLUGIN_BOUNDED_OUTPUT_STREAM_H_
