#include "host/report/observing_processor.h"

#include <cstring>

#include "host/pricing/pricing_request.h"

namespace talvik::host {

namespace {

// The storage a call keeps for the next batch, at most.
constexpr size_t kKeptBytes = 64 * 1024;

}  // namespace

ObservingProcessor::ObservingProcessor(IProcessor& inner, ObservingOptions options)
    : inner_(inner), options_(options) {}

void ObservingProcessor::watch(const BatchResult& result) {
  watched_ = &result;
  used_ = 0;
  // The storage of an unusually long request or response is given back.
  for (ObservedCall& call : calls_) {
    if (call.request.capacity() > kKeptBytes) std::string().swap(call.request);
    if (call.response.capacity() > kKeptBytes) std::string().swap(call.response);
  }
}

unsigned ObservingProcessor::Process(int32_t unused, const char* request, char* output,
                                     unsigned outputSize) {
  const char* asked = request;
  if (options_.pricingItems && request != nullptr) {
    // Into storage kept from call to call: one request a spell.
    asked_.clear();
    AppendRequestWithPricingItems(request, asked_);
    asked = asked_.c_str();
  }
  const unsigned count = options_.explained
                             ? inner_.ProcessExplained(unused, asked, output, outputSize)
                             : inner_.Process(unused, asked, output, outputSize);
  // A count below the buffer's size is a response that fit; any other is
  // asked again with a larger buffer, or given up as too long.
  if (count == 0 || count >= outputSize || request == nullptr) return count;
  if (used_ == calls_.size()) calls_.emplace_back();
  ObservedCall& call = calls_[used_++];
  call.mark = watched_ ? watched_->output.size() : 0;
  call.request.assign(asked);
  call.response.assign(output, count - 1);
  return count;
}

unsigned ObservingProcessor::ProcessExplained(int32_t unused, const char* request, char* output,
                                              unsigned outputSize) {
  return Process(unused, request, output, outputSize);
}

unsigned ObservingProcessor::GetSchema(char* output, unsigned outputSize) {
  return inner_.GetSchema(output, outputSize);
}

bool ObservingProcessor::Prepare(const char* directoryPrefix) {
  return inner_.Prepare(directoryPrefix);
}

}  // namespace talvik::host
