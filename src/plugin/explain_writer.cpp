#include "plugin/explain_writer.h"

#include <array>
#include <cstring>
#include <string>

namespace talvik {

namespace {

// Every key of an explanation is a literal of this file, which needs no
// escaping: its quoted text and colon are worked out by the compiler and
// written in one piece.
template <size_t N>
struct KeyText {
  consteval KeyText(const char (&name)[N]) {
    text[0] = '"';
    for (size_t i = 0; i + 1 < N; ++i) text[i + 1] = name[i];
    text[N] = '"';
    text[N + 1] = ':';
  }
  std::string_view view() const { return {text, N + 2}; }
  char text[N + 2] = {};
};

template <KeyText key>
void Key(JsonWriter& writer) {
  writer.quotedKey(key.view());
}

template <KeyText key>
void Member(JsonWriter& writer, std::string_view text) {
  Key<key>(writer);
  WriteString(writer, text);
}

// Leaves out a member whose text is empty.
template <KeyText key>
void OptionalMember(JsonWriter& writer, std::string_view text) {
  if (!text.empty()) Member<key>(writer, text);
}

// What a rule that sums added up: each listed element it read.
void WriteRead(JsonWriter& writer, const TracedRead& read) {
  writer.startObject();
  Key<"Position">(writer);
  writer.integer(read.position);
  Member<"Code">(writer, read.code);
  Key<"Value">(writer);
  writer.integer(*read.value);
  Key<"Counted">(writer);
  writer.boolean(read.counted);
  writer.endObject();
}

void WriteRule(JsonWriter& writer, const TracedRule& rule) {
  writer.startObject();
  Member<"RuleSet">(writer, rule.ruleSet);
  if (rule.sum) {
    Member<"Rule">(writer, std::string(rule.rule) + " (here " + std::to_string(*rule.sum) + ")");
  } else {
    Member<"Rule">(writer, rule.rule);
  }
  Key<"Held">(writer);
  writer.boolean(rule.held);
  if (rule.sum) {
    Key<"Sum">(writer);
    writer.integer(*rule.sum);
    bool any = false;
    for (const TracedRead& read : rule.reads) {
      if (!read.value) continue;
      if (!any) {
        Key<"Read">(writer);
        writer.startArray();
        any = true;
      }
      WriteRead(writer, read);
    }
    if (any) writer.endArray();
  }
  writer.endObject();
}

void WriteTried(JsonWriter& writer, const TriedRow& tried) {
  writer.startObject();
  Member<"Row">(writer, tried.row);
  Member<"HRG">(writer, tried.hrg);
  if (tried.gate) {
    Key<"Gate">(writer);
    writer.boolean(true);
  }
  if (!tried.rule.ruleSet.empty()) {
    Key<"Failed">(writer);
    WriteRule(writer, tried.rule);
  }
  writer.endObject();
}

void WriteStep(JsonWriter& writer, const TracedStep& step) {
  writer.startObject();
  Member<"Step">(writer, step.step);
  OptionalMember<"Table">(writer, step.table);
  OptionalMember<"Row">(writer, step.row);
  Member<"Outcome">(writer, step.outcome);
  if (!step.rules.empty()) {
    Key<"Rules">(writer);
    writer.startArray();
    for (const TracedRule& rule : step.rules) WriteRule(writer, rule);
    writer.endArray();
  }
  if (!step.tried.empty()) {
    Key<"Tried">(writer);
    writer.startArray();
    for (const TriedRow& tried : step.tried) WriteTried(writer, tried);
    writer.endArray();
  }
  writer.endObject();
}

// A role's words as a JSON string: every code has one, so each is quoted once.
std::string_view QuotedRole(CodeRole role) {
  static const std::array<std::string, kCodeRoles> kQuoted = [] {
    std::array<std::string, kCodeRoles> quoted;
    for (size_t i = 0; i < kCodeRoles; ++i) {
      quoted[i] = "\"" + std::string(CodeRoleText(static_cast<CodeRole>(i))) + "\"";
    }
    return quoted;
  }();
  return kQuoted[static_cast<size_t>(role)];
}

// Writes the codes of one explanation. The rules of a row read many codes
// alike, so codes near each other often share their note (role, step, row and
// why): the last few notes are escaped once and copied for the codes that
// share them.
class CodesWriter {
 public:
  explicit CodesWriter(JsonWriter& writer) : writer_(writer) {}

  void write(const TracedCode& code) {
    writer_.startObject();
    Member<"List">(writer_, code.list);
    if (code.episode > 0) {
      Key<"Episode">(writer_);
      writer_.integer(code.episode);
    }
    Key<"Position">(writer_);
    writer_.integer(code.position);
    Member<"Code">(writer_, code.code);
    const Note& note = noteOf(code);
    if (note.size > 0) {
      writer_.json(std::string_view(note.text, note.size));
    } else {
      WriteNote(writer_, code);
    }
    writer_.endObject();
  }

 private:
  // The longest note copied; a longer one is written on its own each time.
  static constexpr unsigned kNoteRoom = 512;
  static constexpr size_t kNotesKept = 4;

  struct Note {
    const TracedCode* of = nullptr;  // the code whose note it is; null: none yet
    char text[kNoteRoom];
    unsigned size = 0;  // 0: the note did not fit
  };

  static void WriteNote(JsonWriter& writer, const TracedCode& code) {
    Key<"Role">(writer);
    writer.json(QuotedRole(code.role));
    OptionalMember<"Step">(writer, code.step);
    OptionalMember<"Row">(writer, code.row);
    OptionalMember<"By">(writer, code.by);
  }

  static bool SameNote(const TracedCode& code, const TracedCode& other) {
    return code.role == other.role && code.step == other.step && code.row == other.row &&
           code.by == other.by;
  }

  // The kept note the code shares, or its own in place of the oldest kept.
  const Note& noteOf(const TracedCode& code) {
    for (const Note& note : notes_) {
      if (note.of != nullptr && SameNote(code, *note.of)) return note;
    }
    Note& note = notes_[next_];
    next_ = (next_ + 1) % kNotesKept;
    render(code, note);
    return note;
  }

  // The note's members as an object of their own, kept without its braces.
  static void render(const TracedCode& code, Note& note) {
    note.of = &code;
    char text[kNoteRoom + 2];
    BoundedOutputStream stream(text, sizeof text);
    JsonWriter object(stream);
    object.startObject();
    WriteNote(object, code);
    object.endObject();
    note.size = stream.count() <= sizeof text ? stream.count() - 2 : 0;
    std::memcpy(note.text, text + 1, note.size);
  }

  JsonWriter& writer_;
  Note notes_[kNotesKept];
  size_t next_ = 0;  // the kept note to give way next
};

void WriteCandidate(JsonWriter& writer, const TracedCandidate& candidate) {
  writer.startObject();
  Member<"Chapter">(writer, candidate.chapter);
  Member<"HRG">(writer, candidate.hrg);
  Member<"Flag">(writer, candidate.flag);
  Key<"Won">(writer);
  writer.boolean(candidate.won);
  writer.endObject();
}

void WriteValue(JsonWriter& writer, const TracedValue& value) {
  writer.startObject();
  Member<"Item">(writer, value.item);
  Member<"Value">(writer, value.value);
  Member<"From">(writer, value.from);
  writer.endObject();
}

void WriteVerdict(JsonWriter& writer, const TracedVerdict& verdict) {
  writer.startObject();
  Member<"HRG">(writer, verdict.hrg);
  Member<"Reason">(writer, verdict.reason);
  writer.endObject();
}

template <KeyText key, typename Entry, typename WriteEntry>
void OptionalArray(JsonWriter& writer, const std::vector<Entry>& entries, WriteEntry write) {
  if (entries.empty()) return;
  Key<key>(writer);
  writer.startArray();
  for (const Entry& entry : entries) write(writer, entry);
  writer.endArray();
}

}  // namespace

void WriteExplain(JsonWriter& writer, const RecordTrace& trace) {
  Key<"Explain">(writer);
  writer.startObject();
  Member<"HRG">(writer, trace.hrg);
  if (trace.dominantEpisode > 0) {
    Key<"DominantEpisode">(writer);
    writer.integer(trace.dominantEpisode);
    Member<"DominantBy">(writer, trace.dominantBy);
  }
  Key<"Steps">(writer);
  writer.startArray();
  for (const TracedStep& step : trace.steps) WriteStep(writer, step);
  writer.endArray();
  OptionalArray<"Chapters">(writer, trace.candidates, WriteCandidate);
  if (!trace.codes.empty()) {
    Key<"Codes">(writer);
    writer.startArray();
    CodesWriter codes(writer);
    for (const TracedCode& code : trace.codes) codes.write(code);
    writer.endArray();
  }
  OptionalArray<"Values">(writer, trace.values, WriteValue);
  OptionalArray<"Verdicts">(writer, trace.verdicts, WriteVerdict);
  writer.endObject();
}

}  // namespace talvik
