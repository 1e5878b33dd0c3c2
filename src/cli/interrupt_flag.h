// InterruptFlag: notes SIGINT and SIGTERM instead of letting them end the
// process at once, so that a batch run can stop between two records, keep
// what it wrote and say that it is incomplete; a second signal ends it at
// once, as if there were no flag. The handlers are in place for
// the flag's lifetime; worker processes forked meanwhile inherit them and
// carry on until the command closes their input.
#ifndef TALVIK_CLI_INTERRUPT_FLAG_H_
#define TALVIK_CLI_INTERRUPT_FLAG_H_

#include <signal.h>

namespace talvik::cli {

class InterruptFlag {
 public:
  InterruptFlag();
  ~InterruptFlag();
  InterruptFlag(const InterruptFlag&) = delete;
  InterruptFlag& operator=(const InterruptFlag&) = delete;

  // The signal that arrived, or 0.
  int received() const;

 private:
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
};

}  // namespace talvik::cli

#endif  // TALVIK_CLI_INTERRUPT_FLAG_H_
