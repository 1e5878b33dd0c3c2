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
      Copy(buffer_ + position_, text.data(), text.size() < room ? text.size() : room);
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
  // Most pieces of a response are a few bytes long (keys, codes, flags): those
  // up to 16 are copied as two overlapping words rather than by a call.
  static void Copy(char* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
      std::memcpy(to, from, n);
    }
  }

  char* const buffer_;
  const std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace talvik

#endif  // TALVIK_PLUGIN_BOUNDED_OUTPUT_STREAM_H_
