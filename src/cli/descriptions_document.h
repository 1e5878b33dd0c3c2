// The words the grouping page shows, as one JSON document: {"Items": name to
// description for every data item, "Codes": code to description for the HRGs
// and flags of the descriptions file (empty without one)}.
#ifndef TALVIK_CLI_DESCRIPTIONS_DOCUMENT_H_
#define TALVIK_CLI_DESCRIPTIONS_DOCUMENT_H_

#include <string>

#include "cli/code_descriptions.h"

namespace talvik::cli {

std::string DescriptionsDocument(const CodeDescriptions& codes);

}  // namespace talvik::cli

#endif  // TALVIK_CLI_DESCRIPTIONS_DOCUMENT_H_
