#include "host/tables/response_buffer.h"

namespace talvik::host {

namespace {

// Large enough for nearly every response, so one call is the rule.
constexpr size_t kInitialSize = 64 * 1024;
// A buffer grown for an unusual response is given back beyond this size.
constexpr size_t kKeptSize = 4 * 1024 * 1024;

}  // namespace

std::string ResponseLimitProblem(size_t length) {
  return "has a response of " + std::to_string(length) + " bytes, more than the " +
         std::to_string(kMaxResponseBytes >> 20) + " MiB one response may take";
}

ResponseBuffer::ResponseBuffer(IProcessor& processor, bool explained)
    : processor_(&processor), buffer_(kInitialSize), explained_(explained) {}

std::string_view ResponseBuffer::process(const char* request, size_t maxLength) {
  if (buffer_.size() > kKeptSize) {
    buffer_.resize(kInitialSize);
    buffer_.shrink_to_fit();
  }
  for (;;) {
    const unsigned size = static_cast<unsigned>(buffer_.size());
    const unsigned count = explained_
                               ? processor_->ProcessExplained(0, request, buffer_.data(), size)
                               : processor_->Process(0, request, buffer_.data(), size);
    if (count == 0) {
      buffer_[0] = '\0';
      fullLength_ = 0;
      return {};
    }
    if (count < size) {
      fullLength_ = count - 1;
      return std::string_view(buffer_.data(), fullLength_);
    }
    fullLength_ = count;
    if (count > maxLength) return std::string_view(buffer_.data(), size - 1);
    // Cut short: count is the full length; the text and its NUL need count + 1.
    buffer_.resize(static_cast<size_t>(count) + 1);
  }
}

}  // namespace talvik::host
