// WarningWriter: a run's warnings on standard error, one per line of the text
// handed to it, up to a limit, after which it says once that further warnings
// are not shown, so that a file full of broken records cannot bury the
// summary. The progress bar is cleared first so that the two never share a
// line.
#ifndef TALVIK_CLI_WARNING_WRITER_H_
#define TALVIK_CLI_WARNING_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "cli/progress_bar.h"

namespace talvik::cli {

class WarningWriter {
 public:
  static constexpr uint64_t kMaxShown = 100;

  // `command` begins each line ("talvik group"); `hiddenNote` ends the line
  // that says further warnings are not shown ("; the summary counts them").
  WarningWriter(std::string command, std::string hiddenNote, ProgressBar& progress)
      : command_(std::move(command)), hiddenNote_(std::move(hiddenNote)), progress_(progress) {}

  // Each line of `text` as a warning.
  void warn(std::string_view text);
  // Ends the run's first warning with `hint`, when none was shown yet and
  // `hint` is not empty.
  void hintAtFirst(std::string hint) {
    if (shown_ == 0 && !hint.empty()) hint_ = std::move(hint);
  }

 private:
  const std::string command_;
  const std::string hiddenNote_;
  ProgressBar& progress_;
  uint64_t shown_ = 0;
  std::string hint_;
};

}  // namespace talvik::cli

#endif  // TALVIK_CLI_WARNING_WRITER_H_
