// talvik_reference_pages: writes the talvik command's manual pages (talvik(1)
// and talvik-COMMAND(1) for each subcommand) and its bash completion from the
// command's own definition, so that neither is a copy kept by hand. Refuses,
// naming each, while an option, argument or subcommand has no text. The
// grouping methods for --mode come from the plug-in, prepared with the
// demonstration tables.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/application.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/table_location.h"
#include "host/tables/table_set.h"
#include "plugin/version.h"
#include "tools/bash_completion_writer.h"
#include "tools/man_page_writer.h"
#include "tools/undescribed_options.h"

namespace {

namespace fs = std::filesystem;

// Returns false after reporting the path. The stream is tested after close, since buffered text
// may fail only when it is flushed; a failed open shows up in the same test. Binary mode keeps
// line ends as "\n" on every platform.
bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) std::cerr << "talvik_reference_pages: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

// The definition and the tables are both checked before the first file is written, so a refusal
// leaves existing pages untouched.
int main(int argc, char** argv) {
  CLI::App tool{"Writes the talvik command's manual pages and bash completion",
                "talvik_reference_pages"};
  std::string manDir;
  std::string completion;
  std::string tables;
  talvik::tools::ManPageContext context{talvik::kTalvikVersion, "", "", {}};
  tool.add_option("--man", manDir, "Folder for the section 1 pages")->required();
  tool.add_option("--completion", completion, "File for the bash completion")->required();
  tool.add_option("--tables", tables, "Tables to read the grouping methods from")->required();
  // The option is bound to the field itself, which is filled during the parse; the writer must
  // therefore be made from `context` after it.
  tool.add_option("--installed-tables", context.demoTablesDir,
                  "Where the demonstration tables are installed")
      ->required();
  tool.add_option("--installed-docs", context.htmlDocsDir,
                  "Where the HTML documentation is installed")
      ->required();
  tool.add_option("--format-page", context.formatPages, "A file-format page, NAME(5); repeatable");
  // The macro returns from main by itself on --help or a wrong argument.
  CLI11_PARSE(tool, argc, argv);

  // `app` is only defined and read, not parsed.
  CLI::App app;
  talvik::cli::ExitStatus status = talvik::cli::ExitStatus::kSuccess;
  talvik::cli::DefineTalvikCommand(app, status);
  const std::vector<std::string> undescribed = talvik::tools::UndescribedOptions(app);
  // Names every missing text before giving up, so that one run shows them all.
  for (const std::string& part : undescribed) {
    std::cerr << "talvik_reference_pages: " << part << " has no text for its help and page\n";
  }
  if (!undescribed.empty()) return 1;

  talvik::host::TableSet set(talvik::host::TablesPrefix(tables));
  talvik::host::ModeCatalog catalog;
  // The schema is read only once prepare has succeeded, as || stops at the first failure.
  if (!set.prepare() || !catalog.parse(set.schema())) {
    std::cerr << "talvik_reference_pages: the tables in " << tables << " did not prepare\n";
    return 1;
  }
  std::vector<std::string> methods;
  for (const talvik::host::ModeFields& mode : catalog.modes()) methods.push_back(mode.name);

  const talvik::tools::ManPageWriter writer(context);
  // Creates missing parents too and accepts an existing folder. The folder of the completion file
  // is not created here.
  fs::create_directories(manDir);
  bool written = WriteFile(fs::path(manDir) / "talvik.1", writer.topLevelPage(app));
  for (const CLI::App* command : app.get_subcommands({})) {
    // WriteFile stands left of &&, so it runs even after an earlier failure; the other way round,
    // one failed page would skip the remaining ones.
    written = WriteFile(fs::path(manDir) / ("talvik-" + command->get_name() + ".1"),
                        writer.commandPage(app, *command)) &&
              written;
  }
  written =
      WriteFile(completion, talvik::tools::BashCompletionWriter(methods).script(app)) && written;
  return written ? 0 : 1;
}
