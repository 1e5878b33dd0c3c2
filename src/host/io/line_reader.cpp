/*
 * Cuts the source into lines inside one growing buffer and hands out views into it, so a line's
 * text is never copied. `next` searches what is held for a newline and calls `fill` when there is
 * none. Three offsets carry the state between calls: `begin_`, `end_` and `scanned_`, the last
 * relative to `begin_`.
 */
#include "host/io/line_reader.h"

#include <algorithm>
#include <cstring>

namespace talvik::host {

namespace {

constexpr size_t kReadSize = 1u << 20;

}  // namespace

LineReader::LineReader(ByteSource& source, size_t maxLineBytes, uint64_t firstLineNumber)
    : source_(source), maxLineBytes_(maxLineBytes), nextNumber_(firstLineNumber) {}

bool LineReader::fill() {
  if (exhausted_) return false;
  if (begin_ > 0) {
    // Move the unfinished line to the front.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Growing may move the buffer, which is why a returned view lasts only until the next call.
  if (buffer_.size() - end_ < kReadSize) buffer_.resize(end_ + kReadSize);
  size_t n = source_.read(buffer_.data() + end_, buffer_.size() - end_);
  if (n == 0) {
    exhausted_ = true;
    return false;
  }
  end_ += n;
  return true;
}

bool LineReader::next(Line& line) {
  line = Line();
  bool oversized = false;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const size_t unscanned = end_ - begin_ - scanned_;
    const void* newline = unscanned > 0 ? std::memchr(start + scanned_, '\n', unscanned) : nullptr;
    if (newline) {
      size_t length = static_cast<size_t>(static_cast<const char*>(newline) - start);
      line.number = nextNumber_++;
      line.oversized = oversized || length > maxLineBytes_;
      if (!line.oversized) line.text = std::string_view(start, length);
      begin_ += length + 1;
      scanned_ = 0;
      return true;
    }
    scanned_ = end_ - begin_;
    // With a limit of 10, 11 bytes without a newline are dropped here; the flag still marks the
    // line when its short tail turns up.
    if (scanned_ > maxLineBytes_) {
      // Too long to keep: drop what was read of it and look for its end.
      oversized = true;
      begin_ = end_;
      scanned_ = 0;
    }
    if (!fill()) {
      // An oversized line may have no bytes left here, yet it still counts as a line.
      if (end_ == begin_ && !oversized) return false;
      line.number = nextNumber_++;
      line.oversized = oversized;
      if (!oversized) line.text = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      scanned_ = 0;
      return true;
    }
  }
}

}  // namespace talvik::host
