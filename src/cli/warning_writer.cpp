/*
 * Splits warning text at line breaks and counts each line, so the limit holds across all calls on
 * one writer.
 */
#include "cli/warning_writer.h"

#include <iostream>

namespace talvik::cli {

void WarningWriter::warn(std::string_view text) {
  progress_.clear();
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++shown_;
    if (shown_ == 1 && !hint_.empty()) {
      std::cerr << command_ << ": warning: " << line << " " << hint_ << "\n";
    } else if (shown_ <= kMaxShown) {
      std::cerr << command_ << ": warning: " << line << "\n";
    } else if (shown_ == kMaxShown + 1) {
      std::cerr << command_ << ": warning: further warnings are not shown" << hiddenNote_ << "\n";
    }
  }
}

}  // namespace talvik::cli
