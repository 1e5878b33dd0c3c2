// ExplainTree: an explained response as a tree for the terminal, the result
// first (each record's HRG with its words, its errors), then the path that led
// there for the spell and each episode.
#ifndef TALVIK_HOST_EXPLAIN_EXPLAIN_TREE_H_
#define TALVIK_HOST_EXPLAIN_EXPLAIN_TREE_H_

#include <rapidjson/document.h>

#include <string>

#include "host/explain/code_descriptions.h"

namespace talvik::host {

// `response` is what CS_ProcessExplained wrote, parsed; `mode` the request's
// grouping method. Lines end with '\n'.
std::string RenderExplainTree(const rapidjson::Value& response, const std::string& mode,
                              const CodeDescriptions& descriptions);

// The path of one record on one line, for a CSV cell: its steps' outcomes and
// the winning chapter, joined by " > ".
std::string OneLinePath(const rapidjson::Value& explain);

}  // namespace talvik::host

#endif  // TALVIK_HOST_EXPLAIN_EXPLAIN_TREE_H_
