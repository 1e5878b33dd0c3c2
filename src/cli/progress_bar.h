// ProgressBar: one line on standard error, redrawn a few times a second, with
// the records written, the rate and, when the input's size is known, how far
// the run is and the time left. It draws only on a terminal.
#ifndef TALVIK_CLI_PROGRESS_BAR_H_
#define TALVIK_CLI_PROGRESS_BAR_H_

#include <chrono>
#include <cstdint>

namespace talvik::cli {

class ProgressBar {
 public:
  // `totalBytes` 0: the size is not known.
  ProgressBar(bool enabled, uint64_t totalBytes);

  // Redraws when enough time has passed since the last drawing.
  void update(uint64_t records, uint64_t bytesRead);
  // Removes the line, so that a message can be written; the next update draws
  // it again.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;

  const bool enabled_;
  const uint64_t totalBytes_;
  const Clock::time_point start_;
  Clock::time_point lastDrawn_;
  bool drawn_ = false;
};

}  // namespace talvik::cli

#endif  // TALVIK_CLI_PROGRESS_BAR_H_
