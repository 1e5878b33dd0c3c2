/*
 * Builds manual pages as man(7) text from CLI11 definitions, one string for the top-level command
 * and one for a subcommand. The helpers append to a shared ostringstream, so the order of calls is
 * the order of the sections on the page. Descriptions and footer text go through WriteText, which
 * escapes them and guards the start of lines, while the roff requests around them are written raw.
 * Footer text is first cut into blocks by ParseHelpFooter.
 */
#include "tools/man_page_writer.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "tools/help_footer.h"

namespace talvik::tools {
namespace {

std::vector<const CLI::App*> Subcommands(const CLI::App& app) {
  std::vector<const CLI::App*> subs;
  // The empty filter asks CLI11 for the defined subcommands; the call without an argument gives
  // only those met in a parse.
  for (const CLI::App* sub : app.get_subcommands({})) subs.push_back(sub);
  return subs;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, so a char is made unsigned first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Each line of running text, safe at the start of a line.
void WriteText(std::ostringstream& out, const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // roff takes a line that starts with a dot or an apostrophe as a request and would drop it
    // from the text. The zero-width \& prevents this: ".csv files" becomes "\&.csv files". It is
    // written outside ManEscape, which would turn its backslash into \e.
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) out << "\\&";
    out << ManEscape(line) << "\n";
  }
}

// A term in bold, on a line of its own.
void WriteBold(std::ostringstream& out, const std::string& term) {
  out << "\\fB" << ManEscape(term) << "\\fR\n";
}

// "talvik tables build" and its arguments: "[OPTIONS] SRC_DIR OUT_DIR".
std::string CommandPath(const CLI::App& command) {
  std::string path = command.get_name();
  // Walks up to the root, putting each parent in front: "build", "tables build", "talvik tables
  // build".
  for (const CLI::App* parent = command.get_parent(); parent; parent = parent->get_parent()) {
    path = parent->get_name() + " " + path;
  }
  return path;
}

void WriteSynopsis(std::ostringstream& out, const CLI::App& command) {
  // .B makes only its own line bold; the rest goes on the next input line, which roff fills onto
  // the same output line.
  out << ".B " << ManEscape(CommandPath(command)) << "\n[\\fIOPTIONS\\fR]";
  for (const CLI::Option* option : command.get_options()) {
    if (!option->get_positional()) continue;
    const std::string name = "\\fI" + ManEscape(option->get_name()) + "\\fR";
    // A required argument stands bare, an optional one in brackets.
    out << (option->get_required() ? " " + name : " [" + name + "]");
  }
  if (!Subcommands(command).empty()) out << " \\fICOMMAND\\fR";
  out << "\n";
}

// "--port INT" and what the option takes beyond its text: a check, a default.
void WriteOption(std::ostringstream& out, const CLI::Option& option) {
  out << ".TP\n";
  std::string type = option.get_type_name();
  std::string check;
  // CLI11 joins a type and its check with a colon, so "TEXT:FILE" gives the type "TEXT" and the
  // check "FILE". The check is copied before the resize cuts it off, and any later colon stays in
  // it.
  if (const size_t colon = type.find(':'); colon != std::string::npos) {
    check = type.substr(colon + 1);
    type.resize(colon);
  }
  if (option.get_positional()) {
    out << ".I " << ManEscape(option.get_name()) << "\n";
  } else {
    std::string names;
    // CLI11 keeps names without their dashes, so these are added here, already escaped, outside
    // ManEscape.
    for (const std::string& name : option.get_snames()) {
      names += (names.empty() ? "" : ", ") + ("\\fB\\-" + ManEscape(name) + "\\fR");
    }
    for (const std::string& name : option.get_lnames()) {
      names += (names.empty() ? "" : ", ") + ("\\fB\\-\\-" + ManEscape(name) + "\\fR");
    }
    // A maximum of 0 marks a flag, which takes no value, so no type is shown.
    if (option.get_expected_max() != 0 && !type.empty())
      names += " \\fI" + ManEscape(type) + "\\fR";
    if (option.get_expected_max() == CLI::detail::expected_max_vector_size) names += " ...";
    out << names << "\n";
  }
  std::string text = option.get_description();
  if (!check.empty()) text += " (" + check + ")";
  if (!option.get_default_str().empty()) text += " (default " + option.get_default_str() + ")";
  WriteText(out, text);
}

// The arguments (`positional`) or the options of `command`; a subcommand's
// section leaves --help out, which the page's own OPTIONS has.
void WriteOptions(std::ostringstream& out, const CLI::App& command, const std::string& heading,
                  bool positional, bool withHelp = true) {
  // Collected before anything is written, so that a command without matching options leaves no
  // bare heading.
  std::vector<const CLI::Option*> options;
  for (const CLI::Option* option : command.get_options()) {
    if (!withHelp && option == command.get_help_ptr()) continue;
    if (option->get_positional() == positional) options.push_back(option);
  }
  if (options.empty()) return;
  out << heading << "\n";
  for (const CLI::Option* option : options) WriteOption(out, *option);
}

void WriteFooter(std::ostringstream& out, const std::string& footer) {
  for (const FooterSection& section : ParseHelpFooter(footer)) {
    if (!section.heading.empty()) out << ".SH " << ManEscape(Upper(section.heading)) << "\n";
    bool inNest = false;
    for (const FooterBlock& block : section.blocks) {
      // .RS and .RE must balance. The indentation opens at the first nested block and closes at
      // the next one that is not nested, so a run of nested items shares one pair.
      if (block.nested != inNest) {
        out << (block.nested ? ".RS 4\n" : ".RE\n");
        inNest = block.nested;
      }
      std::string joined;
      // Each line gets its newline back for WriteText to split on. An item without a meaning gives
      // an empty string, and only its term is printed.
      for (const std::string& line : block.lines) joined += line + "\n";
      switch (block.kind) {
        case FooterBlock::Kind::kParagraph:
          out << ".PP\n";
          WriteText(out, joined);
          break;
        case FooterBlock::Kind::kItem:
          out << ".TP\n";
          WriteBold(out, block.term);
          WriteText(out, joined);
          break;
        case FooterBlock::Kind::kExample:
          // .nf keeps the example's line breaks and inner indentation, where filled text would be
          // run together; .fi turns filling on again.
          out << ".PP\n.RS 4\n.nf\n";
          WriteText(out, joined);
          out << ".fi\n.RE\n";
          break;
      }
    }
    // A section that ends on a nested block still has its indentation open, which would otherwise
    // carry over into what follows.
    if (inNest) out << ".RE\n";
  }
}

std::string PageName(const CLI::App& command) {
  std::string name = CommandPath(command);
  // "talvik tables" becomes "talvik-tables".
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

void WriteHeader(std::ostringstream& out, const std::string& name, const std::string& version,
                 const std::string& description) {
  // The empty third field of .TH is the date. The NAME line stays open after the dash, and
  // WriteText ends it with the description's newline.
  out << ".TH " << ManEscape(Upper(name)) << " 1 \"\" \"Talvik " << version
      << "\" \"Talvik manual\"\n.SH NAME\n"
      << ManEscape(name) << " \\- ";
  WriteText(out, description);
}

}  // namespace

// A single pass, so the backslashes it adds are not escaped again: "--jobs" becomes "\-\-jobs".
// Pass plain text and only once; font changes go around the result.
std::string ManEscape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\') {
      escaped += "\\e";
    } else if (c == '-') {
      escaped += "\\-";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string ManPageWriter::topLevelPage(const CLI::App& app) const {
  std::ostringstream out;
  WriteHeader(out, app.get_name(), context_.version, app.get_description());
  out << ".SH SYNOPSIS\n.B " << app.get_name()
      << "\n\\fICOMMAND\\fR [\\fIOPTIONS\\fR] [\\fIARGUMENTS\\fR]\n.br\n.B " << app.get_name()
      << "\n[\\fB\\-\\-help\\fR] [\\fB\\-\\-version\\fR]\n.SH DESCRIPTION\n";
  WriteText(out, app.get_description() + ". Each command is described in a page of its own:");
  out << ".SH COMMANDS\n";
  for (const CLI::App* sub : Subcommands(app)) {
    out << ".TP\n";
    WriteBold(out, sub->get_name() + " (" + PageName(*sub) + "(1))");
    WriteText(out, sub->get_description());
  }
  // The top-level page lists options only; its positional arguments, if it had some, would not
  // appear.
  WriteOptions(out, app, ".SH OPTIONS", false);
  out << ".SH FILES\n.TP\n";
  WriteBold(out, context_.demoTablesDir);
  WriteText(out,
            "The demonstration tables, used by every command that is not given "
            "--tables.");
  std::vector<std::string> seeAlso;
  for (const CLI::App* sub : Subcommands(app)) seeAlso.push_back(PageName(*sub) + "(1)");
  // The format pages come with their section number already, whereas "(1)" is added to the command
  // pages above.
  seeAlso.insert(seeAlso.end(), context_.formatPages.begin(), context_.formatPages.end());
  out << ".SH SEE ALSO\n";
  std::string list;
  for (const std::string& page : seeAlso) list += (list.empty() ? "" : ", ") + page;
  WriteText(out, list);
  out << ".PP\n";
  WriteText(out, "The documentation in " + context_.htmlDocsDir + "/index.html.");
  return out.str();
}

// `app` serves only for its name in SEE ALSO; the rest comes from `command`, whose parents supply
// the page name.
std::string ManPageWriter::commandPage(const CLI::App& app, const CLI::App& command) const {
  std::ostringstream out;
  WriteHeader(out, PageName(command), context_.version, command.get_description());
  const std::vector<const CLI::App*> subs = Subcommands(command);
  out << ".SH SYNOPSIS\n";
  if (subs.empty()) {
    WriteSynopsis(out, command);
  } else {
    // A command with subcommands shows one form for each of them instead of its own, with .br
    // keeping each on a new line.
    for (size_t i = 0; i < subs.size(); ++i) {
      if (i > 0) out << ".br\n";
      WriteSynopsis(out, *subs[i]);
    }
  }
  out << ".SH DESCRIPTION\n";
  WriteText(out, command.get_description());
  WriteOptions(out, command, ".SH ARGUMENTS", true);
  WriteOptions(out, command, ".SH OPTIONS", false);
  if (!subs.empty()) {
    out << ".SH COMMANDS\n";
    for (const CLI::App* sub : subs) {
      out << ".SS " << ManEscape(CommandPath(*sub)) << "\n";
      WriteText(out, sub->get_description());
      // Headings here are plain paragraphs, so that they stay inside the subcommand's .SS section.
      // Only this one level is described; deeper subcommands show as COMMAND in the synopsis.
      WriteOptions(out, *sub, ".PP\nArguments:", true);
      WriteOptions(out, *sub, ".PP\nOptions:", false, false);
    }
  }
  // Footer headings become .SH sections of the page, so they have to come after the last .SS and
  // before SEE ALSO.
  WriteFooter(out, command.get_footer());
  std::string list = app.get_name() + "(1)";
  for (const std::string& page : context_.formatPages) list += ", " + page;
  out << ".SH SEE ALSO\n";
  WriteText(out, list);
  out << ".PP\n";
  WriteText(out, "The documentation in " + context_.htmlDocsDir + "/commands/" +
                     command.get_name() + ".html.");
  return out.str();
}

}  // namespace talvik::tools
