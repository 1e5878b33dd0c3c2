// CommandMessages: what a command says on standard error outside the warnings
// of a run: what it found, its failure, with the exit status it ends with,
// and a single warning, each line beginning with the command's name
// ("talvik group: ").
#ifndef TALVIK_CLI_COMMAND_MESSAGES_H_
#define TALVIK_CLI_COMMAND_MESSAGES_H_

#include <string>
#include <string_view>
#include <utility>

#include "cli/exit_status.h"

namespace talvik::cli {

class CommandMessages {
 public:
  explicit CommandMessages(std::string command) : command_(std::move(command)) {}

  const std::string& command() const { return command_; }

  // What the run found, such as records it could not compare.
  void say(std::string_view message) const;
  // Says `message` and gives back `status`, for `return messages.fail(...)`.
  ExitStatus fail(ExitStatus status, std::string_view message) const;
  void warn(std::string_view message) const;

 private:
  const std::string command_;
};

}  // namespace talvik::cli

#endif  // TALVIK_CLI_COMMAND_MESSAGES_H_
