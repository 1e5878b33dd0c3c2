// Pausing around forks: the threads this library runs beside the caller
// (InputFile's reading ahead, WriteBehind's writing) stop at a safe point of
// their loop while the process forks its workers, so that no worker begins
// life with a lock held by a thread it does not have: the allocator's under
// the address sanitizer, say, which would stop the worker at its first
// allocation.
#ifndef TALVIK_HOST_IO_FORK_PAUSE_H_
#define TALVIK_HOST_IO_FORK_PAUSE_H_

namespace talvik::host {

class ForkPausable {
 public:
  virtual ~ForkPausable() = default;
  // Returns once the thread waits at its safe point (or has ended).
  virtual void pauseForFork() = 0;
  virtual void resumeAfterFork() = 0;
};

// From the first call on, `thread` is paused around every fork of the
// process until StopPausingAroundForks.
void PauseAroundForks(ForkPausable& thread);
void StopPausingAroundForks(ForkPausable& thread);

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_FORK_PAUSE_H_
