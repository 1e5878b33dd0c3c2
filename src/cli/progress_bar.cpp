/*
 * Keeps one status line on standard error up to date with raw write calls. update() builds the
 * whole line, with the erase sequence in front, and passes it to one write; clear() sends just the
 * erase. Both rely on drawn_, which is true while a line is on screen: when it is false, update()
 * skips the 200 ms wait.
 */
#include "cli/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/batch/group_stats.h"

namespace talvik::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

std::string Duration(double seconds) {
  // Rounds to whole seconds before splitting: 3599.6 becomes 3600 and prints 1:00:00.
  const long total = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

}  // namespace

ProgressBar::ProgressBar(bool enabled, uint64_t totalBytes)
    : enabled_(enabled), totalBytes_(totalBytes), start_(Clock::now()), lastDrawn_(start_) {}

void ProgressBar::update(uint64_t records, uint64_t bytesRead) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - lastDrawn_ < kRedrawInterval) return;
  lastDrawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = "\r\x1b[K  " + host::WithThousands(records) + " records";
  if (seconds > 0.5) {
    line += "   " +
            host::WithThousands(static_cast<uint64_t>(static_cast<double>(records) / seconds)) +
            " records/s";
  }
  if (totalBytes_ > 0 && bytesRead > 0) {
    const double done = std::min(1.0, static_cast<double>(bytesRead) / totalBytes_);
    char percent[16];
    std::snprintf(percent, sizeof percent, "   %3.0f%%", done * 100);
    line += percent;
    // Scales the elapsed time by what remains: 30 s at 25% done gives 30 * 0.75 / 0.25 = 90, shown
    // as 0:01:30 left.
    if (seconds > 1 && done > 0.001)
      line += "   " + Duration(seconds * (1 - done) / done) + " left";
  }
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) return;
  drawn_ = true;
}

void ProgressBar::clear() {
  if (!enabled_ || !drawn_) return;
  static const char kErase[] = "\r\x1b[K";
  if (write(STDERR_FILENO, kErase, sizeof kErase - 1) < 0) return;
  drawn_ = false;
}

}  // namespace talvik::cli
