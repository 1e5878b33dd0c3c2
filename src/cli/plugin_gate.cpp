/*
 * Runs every plug-in call on one thread that the gate owns. run posts a pointer to the caller's
 * function in call_ and sleeps; serve wakes, makes the call, and clears call_ to report it done.
 * mutex_ guards call_ and stopping_, while changed_ carries the signals both ways.
 */
#include "cli/plugin_gate.h"

#include <malloc.h>

#include "talvik/talvik.h"

namespace talvik::cli {

namespace {

// After a request or response of this size the memory it took is handed back
// to the system, so that resident memory stays flat over many such requests.
constexpr size_t kLargeBytes = 1 << 20;

}  // namespace

PluginGate::PluginGate() : thread_([this] { serve(); }) {}

PluginGate::~PluginGate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void PluginGate::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return call_ || stopping_; });
    if (stopping_) return;
    (*call_)();
    call_ = nullptr;
    changed_.notify_all();
  }
}

void PluginGate::run(const std::function<void()>& call) {
  // Held until the call is done. Waiting releases mutex_, so without this second lock another
  // caller could overwrite call_ in the meantime.
  std::lock_guard<std::mutex> caller(callers_);
  std::unique_lock<std::mutex> lock(mutex_);
  // A pointer is enough, since run does not return, and `call` stays alive, until serve has
  // cleared it.
  call_ = &call;
  changed_.notify_all();
  changed_.wait(lock, [this] { return call_ == nullptr; });
}

std::string PluginGate::schema() {
  std::string text;
  run([&text] {
    // The first call only asks for the size and the second fills the text; count - 1 then leaves
    // off the last character counted.
    text.assign(CS_GetSchema(nullptr, 0) + 1, '\0');
    const unsigned count = CS_GetSchema(text.data(), static_cast<unsigned>(text.size()));
    text.resize(count > 0 ? count - 1 : 0);
  });
  return text;
}

PluginGate::Grouped PluginGate::group(const std::string& request, size_t maxBytes) {
  Grouped grouped;
  run([&] {
    const std::string_view response = buffer_.process(request.c_str(), maxBytes);
    grouped.length = buffer_.fullLength();
    // With maxBytes 100 and a response of 101, the text stays empty but `length` still tells the
    // caller 101.
    grouped.tooLong = grouped.length > maxBytes;
    if (!grouped.tooLong) grouped.response.assign(response);
    if (grouped.length >= kLargeBytes || request.size() >= kLargeBytes) {
      // Replaced before trimming, because malloc_trim can return only memory that has already been
      // freed.
      buffer_ = ResponseBuffer();
      malloc_trim(0);
    }
  });
  return grouped;
}

}  // namespace talvik::cli
