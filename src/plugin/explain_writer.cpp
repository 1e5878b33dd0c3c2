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
  writer.startObject();
  Member(writer, "Step", step.step);
  OptionalMember(writer, "Table", step.table);
  OptionalMember(writer, "Row", step.row);
  Member(writer, "Outcome", step.outcome);
  if (!step.rules.empty()) {
    WriteKey(writer, "Rules");
    writer.startArray();
    for (const TracedRule& rule : step.rules) {
      writer.startObject();
      Member(writer, "RuleSet", rule.ruleSet);
      Member(writer, "Rule", rule.rule);
      WriteKey(writer, "Held");
      writer.boolean(rule.held);
      if (rule.sum) {
        WriteKey(writer, "Sum");
        writer.integer(*rule.sum);
      }
      writer.endObject();
    }
    writer.endArray();
  }
  writer.endObject();
}

void WriteCode(JsonWriter& writer, const TracedCode& code) {
  writer.startObject();
  Member(writer, "List", code.list);
  WriteKey(writer, "Position");
  writer.integer(code.position);
  Member(writer, "Code", code.code);
  Member(writer, "Role", CodeRoleText(code.role));
  Member(writer, "Step", code.step);
  OptionalMember(writer, "Row", code.row);
  OptionalMember(writer, "By", code.by);
  writer.endObject();
}

void WriteCandidate(JsonWriter& writer, const TracedCandidate& candidate) {
  writer.startObject();
  Member(writer, "Chapter", candidate.chapter);
  Member(writer, "HRG", candidate.hrg);
  Member(writer, "Flag", candidate.flag);
  WriteKey(writer, "Won");
  writer.boolean(candidate.won);
  writer.endObject();
}

void WriteValue(JsonWriter& writer, const TracedValue& value) {
  writer.startObject();
  Member(writer, "Item", value.item);
  Member(writer, "Value", value.value);
  Member(writer, "From", value.from);
  writer.endObject();
}

void WriteVerdict(JsonWriter& writer, const TracedVerdict& verdict) {
  writer.startObject();
  Member(writer, "HRG", verdict.hrg);
  Member(writer, "Reason", verdict.reason);
  writer.endObject();
}

template <typename Entry, typename WriteEntry>
void OptionalArray(JsonWriter& writer, std::string_view key, const std::vector<Entry>& entries,
                   WriteEntry write) {
  if (entries.empty()) return;
  WriteKey(writer, key);
  writer.startArray();
  for (const Entry& entry : entries) write(writer, entry);
  writer.endArray();
}

}  // namespace

void WriteExplain(JsonWriter& writer, const RecordTrace& trace) {
  WriteKey(writer, "Explain");
  writer.startObject();
  Member(writer, "HRG", trace.hrg);
  if (trace.dominantEpisode > 0) {
    WriteKey(writer, "DominantEpisode");
    writer.integer(trace.dominantEpisode);
    Member(writer, "DominantBy", trace.dominantBy);
  }
  WriteKey(writer, "Steps");
  writer.startArray();
  for (const TracedStep& step : trace.steps) WriteStep(writer, step);
  writer.endArray();
  OptionalArray(writer, "Chapters", trace.candidates, WriteCandidate);
  OptionalArray(writer, "Codes", trace.codes, WriteCode);
  OptionalArray(writer, "Values", trace.values, WriteValue);
  OptionalArray(writer, "Verdicts", trace.verdicts, WriteVerdict);
  writer.endObject();
}

}  // namespace talvik
