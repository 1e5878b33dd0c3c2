// TableSetGate: the server's one way into its table set. A set serves one call
// at a time while the server answers requests on many threads, so every call
// is made here, on one thread of the gate's own, one after another. That also
// keeps the memory grouping takes in that thread's allocator arena, given back
// after each large request, rather than in the arena of every connection
// thread that once grouped a large spell.
#ifndef TALVIK_SERVER_TABLE_SET_GATE_H_
#define TALVIK_SERVER_TABLE_SET_GATE_H_

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"

namespace talvik::server {

class TableSetGate {
 public:
  // The response to one request, when it is at most the size asked for.
  struct Grouped {
    std::string response;  // empty when it was too long
    size_t length = 0;     // the response's length, also when it was too long
    bool tooLong = false;
  };

  // `tables` must outlive the gate.
  explicit TableSetGate(host::TableSet& tables);
  ~TableSetGate();
  TableSetGate(const TableSetGate&) = delete;
  TableSetGate& operator=(const TableSetGate&) = delete;

  // The schema document as CS_GetSchema writes it.
  std::string schema();
  // The response to one request as CS_Process writes it, unless it is longer
  // than `maxBytes`.
  Grouped group(std::string_view request, size_t maxBytes);
  // The same with the explanation, as CS_ProcessExplained writes it.
  Grouped explain(std::string_view request, size_t maxBytes);

 private:
  // Runs `call` on the gate's thread and returns when it has run.
  void run(const std::function<void()>& call);
  void serve();

  host::TableSet& tables_;
  Grouped answer(std::string_view request, size_t maxBytes, bool explained);

  host::ResponseBuffer buffer_;     // used on the gate's thread only
  host::ResponseBuffer explained_;  // likewise, for explained responses
  std::mutex callers_;              // one call at a time
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* call_ = nullptr;  // the call waiting to run
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_TABLE_SET_GATE_H_
