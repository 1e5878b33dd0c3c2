// ManPageWriter: a command's manual page in man(7) markup, made from its CLI11
// definition: its words, its arguments and options with their text, each
// subcommand (for a command such as talvik tables), and the sections of its
// --help footer (HelpFooter). The top-level page lists the commands, each with
// a page of its own.
#ifndef TALVIK_TOOLS_MAN_PAGE_WRITER_H_
#define TALVIK_TOOLS_MAN_PAGE_WRITER_H_

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace talvik::tools {

struct ManPageContext {
  std::string version;  // "1.1.0"
  // Where the demonstration tables and the HTML documentation are installed,
  // for the top-level page's FILES and every page's SEE ALSO.
  std::string demoTablesDir;
  std::string htmlDocsDir;
  // The file-format pages ("talvik-tariff-set(5)"), named in SEE ALSO.
  std::vector<std::string> formatPages;
};

class ManPageWriter {
 public:
  explicit ManPageWriter(ManPageContext context) : context_(std::move(context)) {}

  // talvik(1): `app` is the command itself.
  std::string topLevelPage(const CLI::App& app) const;
  // talvik-NAME(1) for the subcommand `command` of `app`.
  std::string commandPage(const CLI::App& app, const CLI::App& command) const;

 private:
  ManPageContext context_;
};

// Text for man(7): backslashes and minus signs escaped, so that an option
// copied from a page is typed as written.
std::string ManEscape(const std::string& text);

}  // namespace talvik::tools

#endif  // TALVIK_TOOLS_MAN_PAGE_WRITER_H_
