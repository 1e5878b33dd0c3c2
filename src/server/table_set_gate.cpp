/*
 * Hands calls from many threads to one worker thread and waits for their results. A caller posts a
 * pointer to its call and sleeps until the worker has run it and reset the pointer, which is the
 * signal that it is done; a second mutex keeps further callers out meanwhile. Requests are
 * processed in one of two buffers, plain or explained, and the one used is replaced after a large
 * request.
 */
#include "server/table_set_gate.h"

#include <malloc.h>

namespace talvik::server {

namespace {

// After a request or response of this size the memory it took is handed back
// to the system, so that resident memory stays flat over many such requests.
constexpr size_t kLargeBytes = 1 << 20;

}  // namespace

TableSetGate::TableSetGate(host::TableSet& tables)
    : tables_(tables),
      buffer_(tables.processor()),
      explained_(tables.processor(), true),
      thread_([this] { serve(); }) {}

TableSetGate::~TableSetGate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TableSetGate::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return call_ || stopping_; });
    if (stopping_) return;
    (*call_)();
    call_ = nullptr;
    // The worker and the caller wait on the same condition variable for different things, so all
    // are woken.
    changed_.notify_all();
  }
}

void TableSetGate::run(const std::function<void()>& call) {
  std::lock_guard<std::mutex> caller(callers_);
  std::unique_lock<std::mutex> lock(mutex_);
  // A pointer to the caller's own function is enough, because run does not return before the
  // worker has reset it.
  call_ = &call;
  changed_.notify_all();
  changed_.wait(lock, [this] { return call_ == nullptr; });
}

std::string TableSetGate::schema() {
  std::string text;
  run([&] { text = tables_.schema(); });
  return text;
}

TableSetGate::Grouped TableSetGate::group(std::string_view request, size_t maxBytes) {
  return answer(request, maxBytes, false);
}

TableSetGate::Grouped TableSetGate::explain(std::string_view request, size_t maxBytes) {
  return answer(request, maxBytes, true);
}

TableSetGate::Grouped TableSetGate::answer(std::string_view request, size_t maxBytes,
                                           bool explained) {
  Grouped grouped;
  host::ResponseBuffer& buffer = explained ? explained_ : buffer_;
  run([&] {
    // Up to the first NUL, as a host passes it.
    const std::string text(request.substr(0, request.find('\0')));
    const std::string_view response = buffer.process(text.c_str(), maxBytes);
    grouped.length = buffer.fullLength();
    grouped.tooLong = grouped.length > maxBytes;
    // Copied out before the buffer may be replaced below, as `response` is just a view.
    if (!grouped.tooLong) grouped.response.assign(response);
    if (grouped.length >= kLargeBytes || request.size() >= kLargeBytes) {
      buffer = host::ResponseBuffer(tables_.processor(), explained);
      malloc_trim(0);
    }
  });
  return grouped;
}

}  // namespace talvik::server
