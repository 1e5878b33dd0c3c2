#include "host/io/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

namespace talvik::host {

std::thread StartQuietThread(std::function<void()> body) {
  // A new thread starts with its creator's mask of signals.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread thread(std::move(body));
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace talvik::host
