#include "tools/help_footer.h"

#include <sstream>

namespace talvik::tools {
namespace {

size_t Indent(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? line.size() : first;
}

bool Blank(const std::string& line) { return Indent(line) == line.size(); }

// A term and its meaning on one line, split at the last run of two or more
// blanks ("GET  /api/schema   the schema document": the term is the first
// two words). False for running text, which has single blanks only.
bool SplitItem(const std::string& line, std::string& term, std::string& text) {
  const size_t start = Indent(line);
  size_t gap = std::string::npos;
  for (size_t i = line.find("  ", start); i != std::string::npos; i = line.find("  ", i + 1)) {
    gap = i;
    while (i + 1 < line.size() && line[i + 1] == ' ') ++i;
    if (i + 1 >= line.size()) return false;  // blanks at the end
  }
  if (gap == std::string::npos) return false;
  term = line.substr(start, gap - start);
  text = line.substr(line.find_first_not_of(' ', gap));
  // Blanks within the term are a column layout, not meaning.
  std::string collapsed;
  for (char c : term) {
    if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed += c;
  }
  term = collapsed;
  return true;
}

}  // namespace

std::vector<FooterSection> ParseHelpFooter(std::string_view footer) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(footer)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  std::vector<FooterSection> sections(1);
  FooterBlock* open = nullptr;  // the block the next line may continue
  size_t openIndent = 0;        // the indentation of that block's first line
  const auto start = [&](FooterBlock block, size_t indent) {
    sections.back().blocks.push_back(std::move(block));
    open = &sections.back().blocks.back();
    openIndent = indent;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (Blank(line)) {
      open = nullptr;
      continue;
    }
    const size_t indent = Indent(line);
    const std::string text = line.substr(indent);
    const bool nextIndented =
        i + 1 < lines.size() && !Blank(lines[i + 1]) && Indent(lines[i + 1]) > 0;
    if (indent == 0 && nextIndented) {
      sections.push_back(FooterSection{text, {}});
      open = nullptr;
      continue;
    }
    const bool nested = indent > 2;
    if (open && open->kind == FooterBlock::Kind::kItem && indent > openIndent) {
      open->lines.push_back(text);
      continue;
    }
    if (open && open->kind == FooterBlock::Kind::kExample && indent >= openIndent) {
      open->lines.push_back(line.substr(openIndent));
      continue;
    }
    std::string term;
    std::string meaning;
    if (SplitItem(line, term, meaning)) {
      start(FooterBlock{FooterBlock::Kind::kItem, nested, term, {meaning}}, indent);
      continue;
    }
    // A line whose meaning follows, indented well below it (a command's form).
    if (i + 1 < lines.size() && !Blank(lines[i + 1]) && Indent(lines[i + 1]) >= indent + 4) {
      start(FooterBlock{FooterBlock::Kind::kItem, nested, text, {}}, indent);
      continue;
    }
    if (nested) {
      start(FooterBlock{FooterBlock::Kind::kExample, false, "", {text}}, indent);
      continue;
    }
    if (open && open->kind == FooterBlock::Kind::kParagraph && indent == openIndent) {
      open->lines.push_back(text);
      continue;
    }
    start(FooterBlock{FooterBlock::Kind::kParagraph, false, "", {text}}, indent);
  }
  if (sections.front().blocks.empty()) sections.erase(sections.begin());
  return sections;
}

}  // namespace talvik::tools
