// The words the grouping page shows, as one JSON document: {"Items": name to
// description for every data item, "Codes": code to description for the HRGs,
// flags and rule sets of the descriptions file (empty without one)}.
#ifndef TALVIK_HOST_EXPLAIN_DESCRIPTIONS_DOCUMENT_H_
#define TALVIK_HOST_EXPLAIN_DESCRIPTIONS_DOCUMENT_H_

#include <string>

#include "host/explain/code_descriptions.h"

namespace talvik::host {

std::string DescriptionsDocument(const CodeDescriptions& codes);

}  // namespace talvik::host

#endif  // TALVIK_HOST_EXPLAIN_DESCRIPTIONS_DOCUMENT_H_
