// BashCompletionWriter: the bash completion of a command, made from its CLI11
// definition: subcommands, options, the grouping methods for --mode, folders
// for --tables and --tariffs (also after NAME=) and for arguments that name a
// folder, and files for the other arguments and options that take a value.
// The script needs bash alone, no completion framework.
#ifndef TALVIK_TOOLS_BASH_COMPLETION_WRITER_H_
#define TALVIK_TOOLS_BASH_COMPLETION_WRITER_H_

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace talvik::tools {

class BashCompletionWriter {
 public:
  // `methods`: the grouping methods the plug-in answers to ("APC", ...).
  explicit BashCompletionWriter(std::vector<std::string> methods) : methods_(std::move(methods)) {}

  std::string script(const CLI::App& app) const;

 private:
  std::vector<std::string> methods_;
};

}  // namespace talvik::tools

#endif  // TALVIK_TOOLS_BASH_COMPLETION_WRITER_H_
