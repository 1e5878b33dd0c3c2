// The reference pages' parts: the check that every option has text, the
// reading of a --help footer, and the manual page made from a definition.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/application.h"
#include "tools/help_footer.h"
#include "tools/man_page_writer.h"
#include "tools/undescribed_options.h"

namespace talvik::tools {
namespace {

using Kind = FooterBlock::Kind;

// Nothing is parsed here, so one `value` can back all three options. Each expected name is the
// path of command names down to the one without text, so `--bare` under `run` under `tool` gives
// "tool run --bare".
TEST(UndescribedOptionsTest, NamesEachOptionArgumentAndSubcommandWithoutText) {
  CLI::App app{"A command", "tool"};
  std::string value;
  CLI::App* sub = app.add_subcommand("run", "Runs");
  // The control: it has text, so it must be absent from the result.
  sub->add_option("--given", value, "Has its text");
  sub->add_option("--bare", value);
  sub->add_option("FILE", value);
  // An empty description counts as none, and the subcommand is then named by its own path, "tool
  // quiet".
  app.add_subcommand("quiet", "");
  // The vectors are compared whole, so order counts too: the findings inside `run` come before
  // `quiet`, which was added after it.
  EXPECT_EQ(UndescribedOptions(app),
            (std::vector<std::string>{"tool run --bare", "tool run FILE", "tool quiet"}));
}

TEST(UndescribedOptionsTest, TheTalvikCommandHasTextForEverything) {
  CLI::App app;
  cli::ExitStatus status = cli::ExitStatus::kSuccess;
  cli::DefineTalvikCommand(app, status);
  // Comparing with an empty vector, rather than testing for emptiness, makes a failure print the
  // names that lack text.
  EXPECT_EQ(UndescribedOptions(app), std::vector<std::string>{});
}

struct FooterCase {
  const char* name;
  const char* footer;
  // A section is its heading and its blocks. A block gives its kind, whether it is nested under a
  // paragraph, its term (empty except for items) and its lines, which stay separate instead of
  // being joined.
  std::vector<FooterSection> expected;
};

TEST(HelpFooterTest, ReadsHeadingsParagraphsItemsAndExamples) {
  // Indentation and gaps decide the kind. In "GET  /api/schema   the schema" the last wide gap
  // ends the term, and the earlier one shrinks to a single space. Four spaces under a paragraph
  // give a nested item if the line has a wide gap, as with SpellId, and otherwise an example. An
  // example loses only its first line's indent, so "--port 80", five spaces in, keeps one.
  const std::vector<FooterCase> cases = {
      {"paragraph under a heading",
       "Input\n  One request per line,\n  as the host takes it.\n",
       {{"Input",
         {{Kind::kParagraph, false, "", {"One request per line,", "as the host takes it."}}}}}},
      {"terms with their meaning, continued below it",
       "Exit status\n  0  done\n  1  some records failed\n     (see the warnings)\n",
       {{"Exit status",
         {{Kind::kItem, false, "0", {"done"}},
          {Kind::kItem, false, "1", {"some records failed", "(see the warnings)"}}}}}},
      {"a term of two words split from its meaning at the last wide gap",
       "HTTP API\n  GET  /api/schema   the schema\n",
       {{"HTTP API", {{Kind::kItem, false, "GET /api/schema", {"the schema"}}}}}},
      {"items nested under a paragraph, then the paragraph goes on",
       "Input\n  rows of:\n    SpellId    the spell\n               key\n  The rest.\n",
       {{"Input",
         {{Kind::kParagraph, false, "", {"rows of:"}},
          {Kind::kItem, true, "SpellId", {"the spell", "key"}},
          {Kind::kParagraph, false, "", {"The rest."}}}}}},
      {"an example kept as written",
       "Team\n  Run:\n    talvik serve --host 0.0.0.0\n     --port 80\n",
       {{"Team",
         {{Kind::kParagraph, false, "", {"Run:"}},
          {Kind::kExample, false, "", {"talvik serve --host 0.0.0.0", " --port 80"}}}}}},
      {"a command's form with its meaning indented well below",
       "Forms\n  talvik compare A B\n      groups with both\n",
       {{"Forms", {{Kind::kItem, false, "talvik compare A B", {"groups with both"}}}}}},
      {"a sentence at the margin is text, not a heading",
       "Limits\n  At most 1 MiB.\n\nIt stops on SIGTERM.\n",
       {{"Limits",
         {{Kind::kParagraph, false, "", {"At most 1 MiB."}},
          {Kind::kParagraph, false, "", {"It stops on SIGTERM."}}}}}},
  };
  for (const FooterCase& c : cases) {
    EXPECT_EQ(ParseHelpFooter(c.footer), c.expected) << c.name;
  }
}

TEST(ManPageWriterTest, WritesArgumentsOptionsWithTheirTermsAndTheFooter) {
  CLI::App app{"A command", "talvik"};
  std::string text;
  // Set before the option is defined, because capture_default_str takes the variable's value at
  // the time of the call; this is the 8080 in "(default 8080)".
  int port = 8080;
  CLI::App* serve = app.add_subcommand("serve", "Serve a page");
  serve->add_option("input", text, "Input file");
  serve->add_option("--port", port, "Port to listen on")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  serve->add_option("-o,--output", text, "Output file");
  // The second paragraph starts with a dot, which roff would take for a request and drop from the
  // page, so the writer has to put `\&` before it.
  serve->footer("Exit status\n  0  stopped\n\n.hidden text at the start of a line\n");
  const std::string page = ManPageWriter({"1.2.3",
                                          "/usr/share/talvik/tables/demo",
                                          "/usr/share/doc/talvik/html",
                                          {"talvik-tariff-set(5)"}})
                               .commandPage(app, *serve);
  // Each part is searched for on its own, so their order in the page is not checked. Hyphens are
  // expected as `\-`, which roff prints as a plain minus that can be copied into a shell.
  for (const char* part : {
           ".TH TALVIK\\-SERVE 1 \"\" \"Talvik 1.2.3\" \"Talvik manual\"\n",
           ".SH NAME\ntalvik\\-serve \\- Serve a page\n",
           ".SH SYNOPSIS\n.B talvik serve\n[\\fIOPTIONS\\fR] [\\fIinput\\fR]\n",
           ".SH ARGUMENTS\n.TP\n.I input\nInput file\n",
           ".TP\n\\fB\\-\\-port\\fR \\fIINT\\fR\nPort to listen on (INT in [0 \\- 65535]) "
           "(default 8080)\n",
           ".TP\n\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fITEXT\\fR\nOutput file\n",
           ".SH EXIT STATUS\n.TP\n\\fB0\\fR\nstopped\n",
           "\\&.hidden text",
           ".SH SEE ALSO\ntalvik(1), talvik\\-tariff\\-set(5)\n",
           "/usr/share/doc/talvik/html/commands/serve.html",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part << "\nin\n" << page;
  }
}

}  // namespace
}  // namespace talvik::tools
