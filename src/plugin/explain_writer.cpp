#include "plugin/explain_writer.h"

#include <string>

namespace talvik {

namespace {

void Member(JsonWriter& writer, std::string_view key, std::string_view text) {
  WriteKey(writer, key);
  WriteString(writer, text);
}

// Leaves out a member whose text is empty.
void OptionalMember(JsonWriter& writer, std::string_view key, std::string_view text) {
  if (!text.empty()) Member(writer, key, text);
}

void WriteStep(JsonWriter& writer, const TracedStep& step) {
  writer.StartObject();
  Member(writer, "Step", step.step);
  OptionalMember(writer, "Table", step.table);
  OptionalMember(writer, "Row", step.row);
  Member(writer, "Outcome", step.outcome);
  if (!step.rules.empty()) {
    WriteKey(writer, "Rules");
    writer.StartArray();
    for (const TracedRule& rule : step.rules) {
      writer.StartObject();
      Member(writer, "RuleSet", rule.ruleSet);
      Member(writer, "Rule", rule.rule);
      WriteKey(writer, "Held");
      writer.Bool(rule.held);
      writer.EndObject();
    }
    writer.EndArray();
  }
  writer.EndObject();
}

void WriteCode(JsonWriter& writer, const TracedCode& code) {
  writer.StartObject();
  Member(writer, "List", code.list);
  WriteKey(writer, "Position");
  writer.Int(code.position);
  Member(writer, "Code", code.code);
  Member(writer, "Role", CodeRoleText(code.role));
  Member(writer, "Step", code.step);
  OptionalMember(writer, "By", code.by);
  writer.EndObject();
}

void WriteCandidate(JsonWriter& writer, const TracedCandidate& candidate) {
  writer.StartObject();
  Member(writer, "Chapter", candidate.chapter);
  Member(writer, "HRG", candidate.hrg);
  Member(writer, "Flag", candidate.flag);
  WriteKey(writer, "Won");
  writer.Bool(candidate.won);
  writer.EndObject();
}

void WriteValue(JsonWriter& writer, const TracedValue& value) {
  writer.StartObject();
  Member(writer, "Item", value.item);
  Member(writer, "Value", value.value);
  Member(writer, "From", value.from);
  writer.EndObject();
}

void WriteVerdict(JsonWriter& writer, const TracedVerdict& verdict) {
  writer.StartObject();
  Member(writer, "HRG", verdict.hrg);
  Member(writer, "Reason", verdict.reason);
  writer.EndObject();
}

template <typename Entry, typename WriteEntry>
void OptionalArray(JsonWriter& writer, std::string_view key, const std::vector<Entry>& entries,
                   WriteEntry write) {
  if (entries.empty()) return;
  WriteKey(writer, key);
  writer.StartArray();
  for (const Entry& entry : entries) write(writer, entry);
  writer.EndArray();
}

}  // namespace

void WriteExplain(JsonWriter& writer, const RecordTrace& trace) {
  WriteKey(writer, "Explain");
  writer.StartObject();
  Member(writer, "HRG", trace.hrg);
  if (trace.dominantEpisode > 0) {
    WriteKey(writer, "DominantEpisode");
    writer.Int(trace.dominantEpisode);
    Member(writer, "DominantBy", trace.dominantBy);
  }
  WriteKey(writer, "Steps");
  writer.StartArray();
  for (const TracedStep& step : trace.steps) WriteStep(writer, step);
  writer.EndArray();
  OptionalArray(writer, "Chapters", trace.candidates, WriteCandidate);
  OptionalArray(writer, "Codes", trace.codes, WriteCode);
  OptionalArray(writer, "Values", trace.values, WriteValue);
  OptionalArray(writer, "Verdicts", trace.verdicts, WriteVerdict);
  writer.EndObject();
}

}  // namespace talvik
