#include "cli/interrupt_flag.h"

namespace talvik::cli {

namespace {

volatile sig_atomic_t noted = 0;

// The first signal asks for a clean stop; should the command not get there
// (blocked on its input, say), a second one ends it as usual.
void Note(int signal) {
  if (noted == 0) noted = signal;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
}

}  // namespace

InterruptFlag::InterruptFlag() {
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking wait returns, and the command looks at the flag.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &previousInterrupt_);
  sigaction(SIGTERM, &action, &previousTerminate_);
}

InterruptFlag::~InterruptFlag() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
}

int InterruptFlag::received() const { return noted; }

}  // namespace talvik::cli
