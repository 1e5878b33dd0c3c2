// ExitStatus: what the exit status of every talvik command means. Scripts test
// these numbers, so a number never changes its meaning; each command's help
// says which of them it returns.
#ifndef TALVIK_CLI_EXIT_STATUS_H_
#define TALVIK_CLI_EXIT_STATUS_H_

namespace talvik::cli {

enum class ExitStatus : int {
  kSuccess = 0,
  // The command ran to its end and found something wrong, or did not get
  // everything done: records written as error records (group), responses that
  // differ from the expected ones (compare), tables that did not prepare
  // (schema, which prints the document all the same; tables check), a table
  // set that could not be built or a file that could not be deciphered whole
  // (tables build, tables dump), a tariff set with faults (tariffs check), an
  // HRG it does not price (tariffs show), two that differ (tariffs diff).
  kProblemsFound = 1,
  // The command was used wrongly: its options, or a CSV header it cannot use.
  kUsage = 2,
  // The tables are missing or damaged, so the command could not start its work
  // (group, compare, explain, serve; schema for a damaged set; tariffs show
  // and diff for a tariff set with faults).
  kTablesFailed = 3,
  // The input could not be read or the output written (group, compare,
  // schema, tables dump), the worker processes failed or the run was
  // interrupted (group, compare), or the address could not be listened on
  // (serve).
  kInputOutputFailed = 4,
};

// The status as the process returns it.
constexpr int ProcessExitCode(ExitStatus status) { return static_cast<int>(status); }

}  // namespace talvik::cli

#endif  // TALVIK_CLI_EXIT_STATUS_H_
