// ShutdownSignal: turns SIGINT and SIGTERM into a call of a stop function on a
// thread of its own, because a server cannot be stopped from inside a signal
// handler. Construct it before any other thread starts: the two signals are
// blocked in the constructing thread, every thread started afterwards inherits
// that, and only the waiting thread takes them.
#ifndef TALVIK_CLI_SHUTDOWN_SIGNAL_H_
#define TALVIK_CLI_SHUTDOWN_SIGNAL_H_

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace talvik::cli {

class ShutdownSignal {
 public:
  ShutdownSignal();
  // Stops waiting. The signals stay blocked: one that comes while the process
  // ends does not interrupt it.
  ~ShutdownSignal();
  ShutdownSignal(const ShutdownSignal&) = delete;
  ShutdownSignal& operator=(const ShutdownSignal&) = delete;

  // Waits for the first of the signals and then calls stop, once.
  void start(std::function<void()> stop);
  // The signal that arrived, or 0.
  int received() const { return received_; }

 private:
  sigset_t signals_;
  std::thread waiter_;
  std::atomic<bool> closing_{false};
  std::atomic<int> received_{0};
};

}  // namespace talvik::cli

#endif  // TALVIK_CLI_SHUTDOWN_SIGNAL_H_
