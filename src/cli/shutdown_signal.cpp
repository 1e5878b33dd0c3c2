#include "cli/shutdown_signal.h"

#include <pthread.h>

#include <utility>

namespace talvik::cli {

ShutdownSignal::ShutdownSignal() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

ShutdownSignal::~ShutdownSignal() {
  if (!waiter_.joinable()) return;
  closing_ = true;
  // Wakes the waiter when no signal came; once it has taken one, the extra
  // signal is meant for a thread that ends and is dropped with it.
  pthread_kill(waiter_.native_handle(), SIGTERM);
  waiter_.join();
}

void ShutdownSignal::start(std::function<void()> stop) {
  waiter_ = std::thread([this, stop = std::move(stop)] {
    int signal = 0;
    if (sigwait(&signals_, &signal) != 0 || closing_) return;
    received_ = signal;
    stop();
  });
}

}  // namespace talvik::cli
