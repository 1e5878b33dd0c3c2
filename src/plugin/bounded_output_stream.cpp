/*
 * Closes the text and reports its length; Terminate goes after the last write.
 */
#include "plugin/bounded_output_stream.h"

#include <limits>

namespace talvik {

void BoundedOutputStream::Terminate() {
  if (position_ < size_) {
    buffer_[position_++] = '\0';
  } else if (size_ > 0) {
    // Size 4 after six characters: the fourth byte is overwritten, position_ stays 6.
    buffer_[size_ - 1] = '\0';
  }
}

unsigned BoundedOutputStream::count() const {
  constexpr std::size_t kMax = std::numeric_limits<unsigned>::max();
  return position_ < kMax ? static_cast<unsigned>(position_) : static_cast<unsigned>(kMax);
}

}  // namespace talvik
