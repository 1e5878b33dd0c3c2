// CodeDescriptions: words for people about HRG and flag codes and rule sets
// (what a rule set asks for), read from a plain CSV of code, or rule set
// name, and description. Optional: a lookup may find nothing.
#ifndef TALVIK_HOST_EXPLAIN_CODE_DESCRIPTIONS_H_
#define TALVIK_HOST_EXPLAIN_CODE_DESCRIPTIONS_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

// The file a table directory may carry its descriptions in.
inline constexpr std::string_view kDescriptionsFileName = "Descriptions.csv";

class CodeDescriptions {
 public:
  // Reads `path`: one code and its description a line, a first line of
  // "Code,Description" being a header. A broken line is skipped with a problem
  // noted (file and line) and the rest is read; a file that cannot be opened is
  // one problem. Returns the problems, none when all went well.
  std::vector<std::string> load(const std::string& path);

  // The description, or an empty text for a code without one.
  std::string_view describe(std::string_view code) const;

  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

// The descriptions file to read for a run: `given` when set, else the table
// directory's Descriptions.csv when it exists, else none (empty).
std::string DescriptionsFile(const std::string& given, const std::string& tablesPrefix);

}  // namespace talvik::host

#endif  // TALVIK_HOST_EXPLAIN_CODE_DESCRIPTIONS_H_
