// BoundedOutputStream: the RapidJSON output stream over a host's buffer. It
// stores what fits, counts everything, and on Terminate stores the closing NUL,
// so a host learns from the count how large a buffer the whole text needs.
#ifndef TALVIK_PLUGIN_BOUNDED_OUTPUT_STREAM_H_
#define TALVIK_PLUGIN_BOUNDED_OUTPUT_STREAM_H_

#include <cstddef>

namespace talvik {

class BoundedOutputStream {
 public:
  using Ch = char;

  // A null buffer is treated as one of size 0: nothing is ever stored.
  BoundedOutputStream(char* buffer, unsigned size) : buffer_(buffer), size_(buffer ? size : 0) {}

  BoundedOutputStream(const BoundedOutputStream&) = delete;
  BoundedOutputStream& operator=(const BoundedOutputStream&) = delete;

  void Put(char c) {
    if (position_ < size_) buffer_[position_] = c;
    ++position_;
  }
  // The writer flushes when its root value closes; termination is explicit
  // instead (Terminate), so a flush stores nothing.
  void Flush() {}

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
