// HelpFooter: the footer of a command's --help (what CLI11 prints after the
// options), read back into the parts a manual page is made of. A footer is
// written for a terminal: headings at the margin, their text indented, lists
// of terms with their meaning in a column ("0  done", "SpellId    the
// spell's Id"), and examples indented further.
#ifndef TALVIK_TOOLS_HELP_FOOTER_H_
#define TALVIK_TOOLS_HELP_FOOTER_H_

#include <string>
#include <string_view>
#include <vector>

namespace talvik::tools {

struct FooterBlock {
  enum class Kind {
    kParagraph,  // running text, to be filled
    kItem,       // a term and what it means
    kExample,    // lines to be shown as they are
  };
  Kind kind = Kind::kParagraph;
  bool nested = false;  // indented below the section's own text
  std::string term;     // kItem only
  // The text's lines as written, without their indentation (kExample: with
  // the indentation beyond the block's first line).
  std::vector<std::string> lines;

  bool operator==(const FooterBlock&) const = default;
};

struct FooterSection {
  std::string heading;  // empty for text before the first heading
  std::vector<FooterBlock> blocks;

  bool operator==(const FooterSection&) const = default;
};

std::vector<FooterSection> ParseHelpFooter(std::string_view footer);

}  // namespace talvik::tools

#endif  // TALVIK_TOOLS_HELP_FOOTER_H_
