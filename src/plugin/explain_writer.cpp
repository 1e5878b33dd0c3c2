#include "plugin/explain_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <span>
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

// A name of a part of the tables (a row, a rule set, a rule in words): copied
// whole when the tables' names need no escaping (`plain`).
template <KeyText key>
void NameMember(JsonWriter& writer, std::string_view name, bool plain) {
  Key<key>(writer);
  if (plain) {
    writer.plainString(name);
  } else {
    WriteString(writer, name);
  }
}

template <KeyText key>
void OptionalNameMember(JsonWriter& writer, std::string_view name, bool plain) {
  if (!name.empty()) NameMember<key>(writer, name, plain);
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

// The words of a rule that sums, with what it came to: "... (here 3)". Made in
// `room` when it fits.
std::string_view WithSum(std::string_view rule, int64_t sum, std::span<char> room,
                         std::string& longer) {
  constexpr std::string_view kHere = " (here ";
  char digits[24];
  const std::string_view number(digits, std::to_chars(digits, digits + sizeof digits, sum).ptr);
  const size_t size = rule.size() + kHere.size() + number.size() + 1;
  char* text = room.data();
  if (size > room.size()) {
    longer.resize(size);
    text = longer.data();
  }
  char* end = std::copy(rule.begin(), rule.end(), text);
  end = std::copy(kHere.begin(), kHere.end(), end);
  end = std::copy(number.begin(), number.end(), end);
  *end = ')';
  return {text, size};
}

void WriteRule(JsonWriter& writer, const TracedRule& rule, bool plain) {
  writer.startObject();
  NameMember<"RuleSet">(writer, rule.ruleSet, plain);
  if (rule.sum) {
    char room[256];
    std::string longer;
    NameMember<"Rule">(writer, WithSum(rule.rule, *rule.sum, room, longer), plain);
  } else {
    NameMember<"Rule">(writer, rule.rule, plain);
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

void WriteTried(JsonWriter& writer, const TriedRow& tried, bool plain) {
  writer.startObject();
  NameMember<"Row">(writer, tried.row, plain);
  Member<"HRG">(writer, tried.hrg);
  if (tried.gate) {
    Key<"Gate">(writer);
    writer.boolean(true);
  }
  if (!tried.rule.ruleSet.empty()) {
    Key<"Failed">(writer);
    WriteRule(writer, tried.rule, plain);
  }
  writer.endObject();
}

void WriteStep(JsonWriter& writer, const TracedStep& step, bool plain) {
  writer.startObject();
  Member<"Step">(writer, step.step);
  OptionalMember<"Table">(writer, step.table);
  OptionalNameMember<"Row">(writer, step.row, plain);
  Member<"Outcome">(writer, step.outcome);
  if (!step.rules.empty()) {
    Key<"Rules">(writer);
    writer.startArray();
    for (const TracedRule& rule : step.rules) WriteRule(writer, rule, plain);
    writer.endArray();
  }
  if (!step.tried.empty()) {
    Key<"Tried">(writer);
    writer.startArray();
    for (const TriedRow& tried : step.tried) WriteTried(writer, tried, plain);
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
  // `plain`: the tables' names need no escaping. Of `codes` codes in all:
  // a few seldom share a note, and are written as they come.
  CodesWriter(JsonWriter& writer, bool plain, size_t codes)
      : writer_(writer), plain_(plain), keepsNotes_(codes > kNotesKept) {}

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
    const Note* note = keepsNotes_ ? &noteOf(code) : nullptr;
    if (note != nullptr && note->size > 0) {
      writer_.json(std::string_view(note->text, note->size));
    } else {
      WriteNote(writer_, code, plain_);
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

  static void WriteNote(JsonWriter& writer, const TracedCode& code, bool plain) {
    Key<"Role">(writer);
    writer.json(QuotedRole(code.role));
    OptionalMember<"Step">(writer, code.step);
    OptionalNameMember<"Row">(writer, code.row, plain);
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
    render(code, note, plain_);
    return note;
  }

  // The note's members as an object of their own, kept without its braces.
  static void render(const TracedCode& code, Note& note, bool plain) {
    note.of = &code;
    char text[kNoteRoom + 2];
    BoundedOutputStream stream(text, sizeof text);
    JsonWriter object(stream);
    object.startObject();
    WriteNote(object, code, plain);
    object.endObject();
    note.size = stream.count() <= sizeof text ? stream.count() - 2 : 0;
    std::memcpy(note.text, text + 1, note.size);
  }

  JsonWriter& writer_;
  const bool plain_;
  const bool keepsNotes_;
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
  for (const TracedStep& step : trace.steps) WriteStep(writer, step, trace.plainNames);
  writer.endArray();
  OptionalArray<"Chapters">(writer, trace.candidates, WriteCandidate);
  if (!trace.codes.empty()) {
    Key<"Codes">(writer);
    writer.startArray();
    CodesWriter codes(writer, trace.plainNames, trace.codes.size());
    for (const TracedCode& code : trace.codes) codes.write(code);
    writer.endArray();
  }
  OptionalArray<"Values">(writer, trace.values, WriteValue);
  OptionalArray<"Verdicts">(writer, trace.verdicts, WriteVerdict);
  writer.endObject();
}

}  // namespace talvik
