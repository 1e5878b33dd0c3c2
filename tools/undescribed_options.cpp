/*
 * Walks a command tree depth first and lists, by full path, what has an empty description. The
 * options of a command come before its subcommands; the root's own description is not checked.
 */
#include "tools/undescribed_options.h"

namespace talvik::tools {
namespace {

void Collect(const CLI::App& app, const std::string& path, std::vector<std::string>& found) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_description().empty()) found.push_back(path + " " + option->get_name());
  }
  for (const CLI::App* sub : app.get_subcommands({})) {
    const std::string subPath = path + " " + sub->get_name();
    if (sub->get_description().empty()) found.push_back(subPath);
    // Entered even when the subcommand itself was just reported.
    Collect(*sub, subPath, found);
  }
}

}  // namespace

std::vector<std::string> UndescribedOptions(const CLI::App& app) {
  std::vector<std::string> found;
  Collect(app, app.get_name(), found);
  return found;
}

}  // namespace talvik::tools
