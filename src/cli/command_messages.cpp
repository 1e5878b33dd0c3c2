/*
 * Writes messages to standard error behind the command's name; fail prints through say, so a
 * failure looks like any other finding.
 */
#include "cli/command_messages.h"

#include <iostream>

namespace talvik::cli {

void CommandMessages::say(std::string_view message) const {
  std::cerr << command_ << ": " << message << "\n";
}

ExitStatus CommandMessages::fail(ExitStatus status, std::string_view message) const {
  say(message);
  return status;
}

void CommandMessages::warn(std::string_view message) const {
  std::cerr << command_ << ": warning: " << message << "\n";
}

}  // namespace talvik::cli
