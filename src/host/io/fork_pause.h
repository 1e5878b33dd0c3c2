// Pausing around forks: the threads this library runs beside the caller
// (InputFile's reading ahead, WriteBehind's writing) stop at a safe point of
// their loop while the process forks its workers, so that no worker begins
// life with a lock held by a thread it does not have: the allocator's under
// the address sanitizer, say, which would stop the worker at its first
// allocation.
#ifndef TALVIK_HOST_IO_FORK_PAUSE_H_
#define TALVIK_HOST_IO_FORK_PAUSE_H_

#include <condition_variable>
#include <mutex>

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

// ForkParking: both sides of the pause for a thread whose state `mutex`
// guards and whose waits `changed` wakes: the forking side's pause and
// resume, and the thread's waiting at its safe point.
class ForkParking {
 public:
  ForkParking(std::mutex& mutex, std::condition_variable& changed)
      : mutex_(mutex), changed_(changed) {}

  // The forking side: pause returns once the thread is parked (or has ended).
  void pause();
  void resume();

  // The thread's side, `lock` (of `mutex`) held. While a fork is under way,
  // waits until it is over or `stopping` is set, and says so: the caller
  // then looks at its state again.
  bool parkWhilePausing(std::unique_lock<std::mutex>& lock, const bool& stopping);
  // The thread has ended: no fork waits for it any more.
  void ended();

 private:
  std::mutex& mutex_;
  std::condition_variable& changed_;
  bool pausing_ = false;  // a fork is under way
  bool parked_ = false;   // the thread waits at its safe point, or has ended
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_FORK_PAUSE_H_
