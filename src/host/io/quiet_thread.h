// StartQuietThread: a thread that takes no signals, for the helpers that
// read ahead and write behind: SIGINT and SIGTERM then reach the command's
// own thread, whose wait for its workers they interrupt, as before there
// were helpers.
#ifndef TALVIK_HOST_IO_QUIET_THREAD_H_
#define TALVIK_HOST_IO_QUIET_THREAD_H_

#include <functional>
#include <thread>

namespace talvik::host {

std::thread StartQuietThread(std::function<void()> body);

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_QUIET_THREAD_H_
