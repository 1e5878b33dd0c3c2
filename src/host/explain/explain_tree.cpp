/*
 * Turns a grouping response into text for people, either as two indented trees or as one line. For
 * the trees, the response is first copied into nodes, by AddResult for the outcome and by AddPath
 * for the way to it, and Render then writes each finished tree. Drawing has to wait until a tree
 * is complete, because a branch mark depends on whether a sibling follows. Members are mostly read
 * through small helpers that give an empty value for what is missing or of another type, so an
 * incomplete response loses words rather than the whole output.
 */
#include "host/explain/explain_tree.h"

#include <string_view>
#include <vector>

namespace talvik::host {

namespace {

// A line of the tree and the lines below it, which it owns by value.
struct Node {
  std::string text;
  std::vector<Node> children;

  // The reference holds until the next add to the same parent, which may move its children.
  // Callers therefore finish one child before they add its sibling; adding below the child itself
  // does no harm to it.
  Node& add(std::string childText) {
    children.push_back({std::move(childText), {}});
    return children.back();
  }
};

// Numbers are not turned into text: a member that is no string reads as empty, just like a missing
// one.
std::string Text(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return {};
  auto it = object.FindMember(key);
  if (it == object.MemberEnd() || !it->value.IsString()) return {};
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

// The pointer leads into the response and is null when there is no such array, which callers use
// to leave out a whole section.
const rapidjson::Value* Array(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  auto it = object.FindMember(key);
  return it != object.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

// A missing number and a real 0 look alike here, so this suits only members for which 0 means
// nothing to tell.
int Integer(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return 0;
  auto it = object.FindMember(key);
  return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

// Missing counts as false, so a record without "Success" is shown as failed.
bool Flag(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return false;
  auto it = object.FindMember(key);
  return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

// "CODE (words)" when the code has words, else the code.
std::string Described(const std::string& code, const CodeDescriptions& descriptions) {
  const std::string_view words = descriptions.describe(code);
  return words.empty() ? code : code + " (" + std::string(words) + ")";
}

// Values that are no strings are passed over without leaving a separator: "A", 1, "B" gives "A,
// B". A null list gives empty text.
std::string Joined(const rapidjson::Value* list) {
  std::string joined;
  if (list == nullptr) return joined;
  for (const auto& value : list->GetArray()) {
    if (!value.IsString()) continue;
    if (!joined.empty()) joined += ", ";
    joined += value.GetString();
  }
  return joined;
}

// The result of one record: HRG, flag, unbundled HRGs and errors.
void AddResult(Node& parent, std::string label, const rapidjson::Value& record,
               const CodeDescriptions& descriptions) {
  const std::string hrg = Text(record, "HRG");
  std::string line = std::move(label) + ": " + (Flag(record, "Success") ? "grouped" : "failed");
  if (!hrg.empty()) line += ", HRG " + Described(hrg, descriptions);
  Node& node = parent.add(line);
  const std::string flag = Text(record, "GroupingMethodFlag");
  if (!flag.empty()) node.add("flag " + Described(flag, descriptions));
  const std::string unbundled = Joined(Array(record, "UnbundledHRG"));
  if (!unbundled.empty()) node.add("unbundled " + unbundled);
  if (const rapidjson::Value* errors = Array(record, "Errors")) {
    for (const auto& error : errors->GetArray()) {
      std::string text = "error: " + Text(error, "Field") + ": " + Text(error, "Message");
      const std::string value = Text(error, "Value");
      if (!value.empty()) text += " (" + value + ")";
      node.add(text);
    }
  }
}

// The step becomes one line, with the rules it lists below it, followed by the rows it tried
// without taking them.
void AddStep(Node& parent, const rapidjson::Value& step, const CodeDescriptions& descriptions) {
  std::string line = Text(step, "Step") + ": " + Text(step, "Outcome");
  const std::string table = Text(step, "Table");
  const std::string row = Text(step, "Row");
  // Table and row share one pair of brackets and either may be empty: table "T" with row "5" gives
  // "[T 5]", "T" alone "[T]", and neither gives no brackets.
  const std::string where = table.empty() ? row : row.empty() ? table : table + " " + row;
  if (!where.empty()) line += "  [" + where + "]";
  Node& node = parent.add(line);
  if (const rapidjson::Value* rules = Array(step, "Rules")) {
    for (const auto& rule : rules->GetArray()) {
      node.add(std::string(Flag(rule, "Held") ? "holds: " : "fails: ") +
               Described(Text(rule, "RuleSet"), descriptions) + " " + Text(rule, "Rule"));
    }
  }
  if (const rapidjson::Value* tried = Array(step, "Tried")) {
    for (const auto& row : tried->GetArray()) {
      std::string line = "not " + Text(row, "HRG") + " [" + Text(row, "Row") + "]";
      // A row that names no failed rule is still listed, only without a reason. "Gate" just
      // changes the wording, from a failing rule to a failing gate.
      if (row.HasMember("Failed")) {
        const rapidjson::Value& failed = row["Failed"];
        line += std::string(Flag(row, "Gate") ? ": its gate fails: " : ": fails: ") +
                Described(Text(failed, "RuleSet"), descriptions) + " " + Text(failed, "Rule");
      }
      node.add(line);
    }
  }
}

// The path of one record, from its "Explain" object.
void AddPath(Node& parent, std::string label, const rapidjson::Value& explain,
             const CodeDescriptions& descriptions) {
  const std::string hrg = Text(explain, "HRG");
  Node& node = parent.add(std::move(label) + (hrg.empty() ? "" : ": " + hrg));
  // Presence and type are checked here rather than through Integer, which would turn a missing
  // number into episode 0.
  if (explain.IsObject() && explain.HasMember("DominantEpisode") &&
      explain["DominantEpisode"].IsInt()) {
    node.add("result of episode " + std::to_string(explain["DominantEpisode"].GetInt()) + ", " +
             Text(explain, "DominantBy"));
  }
  if (const rapidjson::Value* steps = Array(explain, "Steps")) {
    for (const auto& step : steps->GetArray()) AddStep(node, step, descriptions);
  }
  // The chapters keep the order of the response; nothing is sorted here, so the heading relies on
  // that order.
  if (const rapidjson::Value* chapters = Array(explain, "Chapters")) {
    Node& list = node.add("chapters, in order of precedence");
    for (const auto& chapter : chapters->GetArray()) {
      list.add(Text(chapter, "Chapter") + " " + Described(Text(chapter, "HRG"), descriptions) +
               (Flag(chapter, "Won") ? "  <- wins" : ""));
    }
  }
  if (const rapidjson::Value* codes = Array(explain, "Codes")) {
    Node& list = node.add("codes");
    for (const auto& code : codes->GetArray()) {
      std::string line = Text(code, "List") + " " + std::to_string(Integer(code, "Position"));
      // Without an episode Integer gives 0 and the words are left out. Both numbers are printed as
      // they come: list "L", position 2, episode 1 gives "L 2 of episode 1".
      if (const int episode = Integer(code, "Episode"); episode > 0) {
        line += " of episode " + std::to_string(episode);
      }
      line += " " + Text(code, "Code") + ": " + Text(code, "Role");
      std::string details;
      // The comma goes in only after a first part, so a code with "Row" and "By" but no "Step"
      // does not start with one.
      for (const char* detail : {"Step", "Row", "By"}) {
        const std::string text = Text(code, detail);
        if (!text.empty()) details += (details.empty() ? "" : ", ") + text;
      }
      list.add(details.empty() ? line : line + " (" + details + ")");
    }
  }
  if (const rapidjson::Value* values = Array(explain, "Values")) {
    Node& list = node.add("values worked out");
    for (const auto& value : values->GetArray()) {
      list.add(Text(value, "Item") + " = " + Text(value, "Value") + "  from " +
               Text(value, "From"));
    }
  }
  // Verdicts hang directly below the record, without a heading of their own; one that names no HRG
  // is shown as a stop.
  if (const rapidjson::Value* verdicts = Array(explain, "Verdicts")) {
    for (const auto& verdict : verdicts->GetArray()) {
      const std::string group = Text(verdict, "HRG");
      node.add((group.empty() ? "stopped" : "error group " + group) + ": " +
               Text(verdict, "Reason"));
    }
  }
}

// Writes a node before its children, depth first. `indent` is what the levels above put in front
// of the branch mark, and `last` picks the corner that closes a list of siblings.
void Render(const Node& node, const std::string& indent, bool last, bool root, std::string& out) {
  if (root) {
    out += node.text + "\n";
  } else {
    out += indent + (last ? "└─ " : "├─ ") + node.text + "\n";
  }
  // Below a last child the column stays blank; below any other a bar runs on to the next sibling.
  // Both are as wide as the branch mark, so levels line up. The root adds nothing, which puts its
  // children's marks at the margin.
  const std::string childIndent = root ? indent : indent + (last ? "   " : "│  ");
  for (size_t i = 0; i < node.children.size(); ++i) {
    Render(node.children[i], childIndent, i + 1 == node.children.size(), false, out);
  }
}

// `index` counts from 0 and the label from 1: index 0 with Id "01" gives "episode 1 (01)".
std::string EpisodeLabel(const rapidjson::Value& episode, size_t index) {
  const std::string id = Text(episode, "Id");
  return "episode " + std::to_string(index + 1) + (id.empty() ? "" : " (" + id + ")");
}

}  // namespace

std::string RenderExplainTree(const rapidjson::Value& response, const std::string& mode,
                              const CodeDescriptions& descriptions) {
  std::string out;
  // The lack of "Episodes" alone decides this, whatever else the response holds, and the sentence
  // then replaces both trees.
  if (!response.IsObject() || !response.HasMember("Episodes")) {
    return "The request was not understood: it needs a \"Group\" and a \"Spell\" object.\n";
  }
  // Null when "Episodes" is there but is no array; the spell is then shown by itself.
  const rapidjson::Value* episodes = Array(response, "Episodes");
  Node result{"Result (" + mode + ")", {}};
  const std::string spellId = Text(response, "Id");
  AddResult(result, "spell" + (spellId.empty() ? "" : " " + spellId), response, descriptions);
  if (episodes != nullptr) {
    for (size_t i = 0; i < episodes->Size(); ++i) {
      AddResult(result, EpisodeLabel((*episodes)[i], i), (*episodes)[i], descriptions);
    }
  }
  Render(result, "", true, true, out);
  out += "\n";
  // The heading is written even when no record carries an "Explain" object and nothing hangs below
  // it.
  Node why{"Why", {}};
  if (response.HasMember("Explain")) AddPath(why, "spell", response["Explain"], descriptions);
  if (episodes != nullptr) {
    for (size_t i = 0; i < episodes->Size(); ++i) {
      const rapidjson::Value& episode = (*episodes)[i];
      if (episode.IsObject() && episode.HasMember("Explain")) {
        AddPath(why, EpisodeLabel(episode, i), episode["Explain"], descriptions);
      }
    }
  }
  Render(why, "", true, true, out);
  return out;
}

// Puts the steps first, then the chapters that won, the reasons of the verdicts and last the HRG.
// A step "A" with outcome "yes", a won chapter "D" and the HRG "X" give "A: yes > wins D > X"; a
// value that is no object gives an empty line.
std::string OneLinePath(const rapidjson::Value& explain) {
  std::string line;
  // Empty parts are dropped before the separator is written, so a verdict without a reason or a
  // missing HRG leaves no loose " > ".
  auto append = [&line](const std::string& part) {
    if (part.empty()) return;
    if (!line.empty()) line += " > ";
    line += part;
  };
  if (const rapidjson::Value* steps = Array(explain, "Steps")) {
    for (const auto& step : steps->GetArray()) {
      append(Text(step, "Step") + ": " + Text(step, "Outcome"));
    }
  }
  if (const rapidjson::Value* chapters = Array(explain, "Chapters")) {
    for (const auto& chapter : chapters->GetArray()) {
      if (Flag(chapter, "Won")) append("wins " + Text(chapter, "Chapter"));
    }
  }
  if (const rapidjson::Value* verdicts = Array(explain, "Verdicts")) {
    for (const auto& verdict : verdicts->GetArray()) append(Text(verdict, "Reason"));
  }
  append(Text(explain, "HRG"));
  return line;
}

}  // namespace talvik::host
