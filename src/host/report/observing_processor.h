// ObservingProcessor: a processor that hands every request on to another and
// keeps each request with the response it got, marked with the length the
// output of the batch being grouped had when it was asked. A batch grouper
// (JSON lines or CSV, the very ones `talvik group` uses) groups through it,
// so that the report reads exactly the records `talvik group` would write and
// also the request and response behind each: a spell's output records begin
// at its mark. It can ask for explained responses instead (for the rows that
// fired) and ask each request for the stay pricing needs; neither changes the
// CSV a grouper writes, and a report reads JSON output only through it.
#ifndef TALVIK_HOST_REPORT_OBSERVING_PROCESSOR_H_
#define TALVIK_HOST_REPORT_OBSERVING_PROCESSOR_H_

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "host/batch/batch.h"
#include "talvik/talvik.h"

namespace talvik::host {

struct ObservedCall {
  size_t mark = 0;  // the output's length when the request was made
  std::string request;
  std::string response;
};

struct ObservingOptions {
  bool explained = false;     // ask for the explained response
  bool pricingItems = false;  // ask every request for the stay (pricing_request.h)
};

class ObservingProcessor final : public IProcessor {
 public:
  // `inner` must outlive this.
  ObservingProcessor(IProcessor& inner, ObservingOptions options);

  // From here, marks the calls with the length of `result.output` and keeps
  // them afresh; `result` must stay valid while calls are made.
  void watch(const BatchResult& result);
  // The calls whose response fit, in order, since watch(): a call repeated
  // with a larger buffer is kept once.
  std::span<const ObservedCall> calls() const { return {calls_.data(), used_}; }

  IProcessor& inner() { return inner_; }

  unsigned Process(int32_t unused, const char* request, char* output, unsigned outputSize) override;
  unsigned ProcessExplained(int32_t unused, const char* request, char* output,
                            unsigned outputSize) override;
  unsigned GetSchema(char* output, unsigned outputSize) override;
  bool Prepare(const char* directoryPrefix) override;

 private:
  IProcessor& inner_;
  const ObservingOptions options_;
  const BatchResult* watched_ = nullptr;
  // The calls' storage is kept from batch to batch: the first used_ are
  // this batch's.
  std::vector<ObservedCall> calls_;
  size_t used_ = 0;
  std::string asked_;  // the request as passed on, with the pricing items
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_OBSERVING_PROCESSOR_H_
