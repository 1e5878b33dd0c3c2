/*
 * Turns the report of a failed preparation into text for the user: missing files first, then the
 * loader's message, then the failed modes.
 */
#include "cli/preparation_report.h"

namespace talvik::cli {

std::string DescribePreparation(const PrepareReport& report, std::string_view directory) {
  std::string text = "the tables in ";
  text.append(directory).append(" did not prepare");
  for (const std::string& file : report.missingFiles) {
    // Joined without a separator, so the directory must end in its own.
    text.append("\n  cannot open ").append(directory).append(file);
  }
  if (!report.loaderMessage.empty())
    text.append("\n  loading stopped: ").append(report.loaderMessage);
  for (const std::string& mode : report.failedModes) {
    text.append("\n  mode ").append(mode).append(" did not prepare");
  }
  return text;
}

}  // namespace talvik::cli
