#include "tools/bash_completion_writer.h"

#include <sstream>

namespace talvik::tools {
namespace {

// Options whose value is a folder, and the one that takes a grouping method.
const char* const kFolderOptions[] = {"--tables", "--tariffs"};
constexpr char kMethodOption[] = "--mode";

struct CommandEntry {
  std::string path;  // "" for talvik itself, "tables build"
  const CLI::App* app = nullptr;
};

void CollectCommands(const CLI::App& app, const std::string& path,
                     std::vector<CommandEntry>& entries) {
  entries.push_back({path, &app});
  for (const CLI::App* sub : app.get_subcommands({})) {
    CollectCommands(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), entries);
  }
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

std::vector<std::string> OptionNames(const CLI::Option& option) {
  std::vector<std::string> names;
  for (const std::string& name : option.get_snames()) names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
  return names;
}

// What an option's value is: folders, methods or files; empty for a flag.
std::string ValueKind(const CLI::Option& option) {
  if (option.get_expected_max() == 0) return "";  // a flag
  for (const std::string& name : OptionNames(option)) {
    for (const char* folders : kFolderOptions) {
      if (name == folders) return "folders";
    }
    if (name == kMethodOption) return "methods";
  }
  return "files";
}

std::string ArgumentKind(const CLI::Option& argument) {
  const std::string& name = argument.get_name();
  const bool folder = (name.size() >= 3 && name.compare(name.size() - 3, 3, "DIR") == 0) ||
                      argument.get_description().rfind("Folder", 0) == 0;
  return folder ? "folders" : "files";
}

// A case label of bash: the words quoted.
std::string Label(const std::string& text) { return "\"" + text + "\""; }

constexpr char kDriver[] = R"BASH(
_talvik() {
  local line=${COMP_LINE:0:COMP_POINT} cur REPLY
  local -a words
  read -ra words <<<"$line"
  if [[ ${#words[@]} -eq 0 || $line =~ [[:space:]]$ ]]; then words+=(""); fi
  cur=${words[${#words[@]} - 1]}
  # The command path typed so far, the arguments given to it, and whether
  # the word before the cursor is an option waiting for its value.
  local path="" word expect="" arguments=0 i
  for ((i = 1; i < ${#words[@]} - 1; i++)); do
    word=${words[i]}
    if [[ -n $expect ]]; then
      expect=""
    elif [[ $word == -* ]]; then
      if [[ $word != *=* ]]; then
        _talvik_value "$path" "$word"
        expect=$REPLY
      fi
    else
      _talvik_commands "$path"
      if [[ " $REPLY " == *" $word "* ]]; then
        path=${path:+$path }$word
        arguments=0
      else
        arguments=$((arguments + 1))
      fi
    fi
  done
  local kind="" prefix=""
  if [[ -n $expect ]]; then
    kind=$expect
  elif [[ $cur == --*=* ]]; then
    _talvik_value "$path" "${cur%%=*}"
    kind=$REPLY
    prefix="${cur%%=*}="
    cur=${cur#*=}
  elif [[ $cur == -* ]]; then
    _talvik_options "$path"
    mapfile -t COMPREPLY < <(compgen -W "$REPLY" -- "$cur")
    return 0
  else
    _talvik_commands "$path"
    if [[ -n $REPLY ]]; then
      mapfile -t COMPREPLY < <(compgen -W "$REPLY" -- "$cur")
      return 0
    fi
    _talvik_arguments "$path"
    local -a kinds
    read -ra kinds <<<"$REPLY"
    if [[ ${#kinds[@]} -gt 0 ]]; then
      ((arguments < ${#kinds[@]})) || arguments=$((${#kinds[@]} - 1))
      kind=${kinds[arguments]}
    fi
  fi
  # A table set may be named: NAME=DIR.
  if [[ $kind == folders && $cur == *=* ]]; then
    prefix+="${cur%%=*}="
    cur=${cur#*=}
  fi
  COMPREPLY=()
  case $kind in
    folders)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      compopt -o filenames 2>/dev/null
      ;;
    methods) mapfile -t COMPREPLY < <(compgen -W "$_talvik_methods" -- "$cur") ;;
    files)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      compopt -o filenames 2>/dev/null
      ;;
  esac
  # Bash replaces only what follows the last word break ("=" usually is one).
  if [[ -n $prefix && ${#COMPREPLY[@]} -gt 0 ]]; then
    local keep=$prefix
    [[ $COMP_WORDBREAKS == *=* ]] && keep=${prefix##*=}
    COMPREPLY=("${COMPREPLY[@]/#/$keep}")
  fi
  return 0
}
complete -F _talvik talvik
)BASH";

}  // namespace

std::string BashCompletionWriter::script(const CLI::App& app) const {
  std::vector<CommandEntry> entries;
  CollectCommands(app, "", entries);
  std::ostringstream out;
  out << "# bash completion for talvik, written by the build from the command's own\n"
         "# definition (tools/reference_pages.cpp): do not edit.\n\n"
      << "_talvik_methods=" << Label(Joined(methods_)) << "\n\n";

  out << "# The subcommands of the command path $1.\n_talvik_commands() {\n  case $1 in\n";
  for (const CommandEntry& entry : entries) {
    std::vector<std::string> names;
    for (const CLI::App* sub : entry.app->get_subcommands({})) names.push_back(sub->get_name());
    if (!names.empty())
      out << "    " << Label(entry.path) << ") REPLY=" << Label(Joined(names)) << " ;;\n";
  }
  out << "    *) REPLY=\"\" ;;\n  esac\n}\n\n";

  out << "# The options of the command path $1.\n_talvik_options() {\n  case $1 in\n";
  for (const CommandEntry& entry : entries) {
    std::vector<std::string> names;
    for (const CLI::Option* option : entry.app->get_options()) {
      if (option->get_positional()) continue;
      for (const std::string& name : OptionNames(*option)) names.push_back(name);
    }
    out << "    " << Label(entry.path) << ") REPLY=" << Label(Joined(names)) << " ;;\n";
  }
  out << "    *) REPLY=\"\" ;;\n  esac\n}\n\n";

  out << "# What option $2 of the command path $1 takes: folders, methods or files;\n"
         "# nothing for a flag.\n_talvik_value() {\n  case \"$1|$2\" in\n";
  for (const CommandEntry& entry : entries) {
    for (const CLI::Option* option : entry.app->get_options()) {
      const std::string kind = ValueKind(*option);
      if (option->get_positional() || kind.empty()) continue;
      std::string labels;
      for (const std::string& name : OptionNames(*option)) {
        labels += (labels.empty() ? "" : "|") + Label(entry.path + "|" + name);
      }
      out << "    " << labels << ") REPLY=" << kind << " ;;\n";
    }
  }
  out << "    *) REPLY=\"\" ;;\n  esac\n}\n\n";

  out << "# What each argument of the command path $1 is, in order.\n"
         "_talvik_arguments() {\n  case $1 in\n";
  for (const CommandEntry& entry : entries) {
    std::vector<std::string> kinds;
    for (const CLI::Option* option : entry.app->get_options()) {
      if (option->get_positional()) kinds.push_back(ArgumentKind(*option));
    }
    if (!kinds.empty())
      out << "    " << Label(entry.path) << ") REPLY=" << Label(Joined(kinds)) << " ;;\n";
  }
  out << "    *) REPLY=\"\" ;;\n  esac\n}\n" << kDriver;
  return out.str();
}

}  // namespace talvik::tools
