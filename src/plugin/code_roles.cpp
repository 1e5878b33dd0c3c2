#include "plugin/code_roles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/item_names.h"

namespace talvik {

namespace {

// Lower is stronger: what became of a code outweighs what was read of it.
int Strength(CodeRole role) {
  switch (role) {
    case CodeRole::kInvalid:
      return 0;
    case CodeRole::kUnbundled:
      return 1;
    case CodeRole::kCombined:
      return 2;
    case CodeRole::kDeletedWithTrigger:
      return 3;
    case CodeRole::kDeleted:
      return 4;
    case CodeRole::kGroupedOn:
      return 5;
    case CodeRole::kCounted:
      return 6;
    case CodeRole::kRead:
      return 7;
    case CodeRole::kNotRead:
      break;
  }
  return 8;
}

bool Decides(CodeRole role) { return role == CodeRole::kGroupedOn || role == CodeRole::kCounted; }

// Which list of the request a note's list is; kNone for any other list.
CodeSource::List RequestList(std::string_view list) {
  if (list == items::kDiagnosis.text()) return CodeSource::List::kDiagnosis;
  if (list == items::kProcedure.text()) return CodeSource::List::kProcedure;
  return CodeSource::List::kNone;
}

bool IsRequestList(std::string_view list) { return RequestList(list) != CodeSource::List::kNone; }

constexpr std::string_view kNotWon = ", for a chapter not chosen";

// One note on a code: a step's, or a read of a rule of a row fired or tried.
struct Note {
  CodeRole role = CodeRole::kNotRead;
  int32_t stepIndex = -1;
  const TracedCode* claim = nullptr;
  const TracedRead* read = nullptr;
  const TracedRule* rule = nullptr;
  const TriedRow* tried = nullptr;  // the read is of a row tried
  bool ranked = false;              // the step ranked it to choose another
  bool lost = false;                // its step is a chapter that did not give the HRG
};

// The notes on each code of the record, by place: the record's own diagnoses
// and procedures, then each episode's for a spell that merges them.
class Slots {
 public:
  Slots(const RecordTrace& trace, const std::vector<const RecordTrace*>& episodes) {
    add(trace.receivedDiagnoses.size(), trace.receivedProcedures.size());
    if (!trace.mergesEpisodes) return;
    for (const RecordTrace* episode : episodes) {
      add(episode->receivedDiagnoses.size(), episode->receivedProcedures.size());
    }
  }

  // The slot of a code; null for a place the record has no code at.
  size_t find(CodeSource::List list, int32_t episode, int32_t position) const {
    if (episode < 0 || static_cast<size_t>(episode) >= starts_.size() || position < 1 ||
        list == CodeSource::List::kNone) {
      return kNone;
    }
    const Start& start = starts_[static_cast<size_t>(episode)];
    const bool diagnosis = list == CodeSource::List::kDiagnosis;
    const size_t index = static_cast<size_t>(position) - 1;
    if (index >= (diagnosis ? start.diagnoses : start.procedures)) return kNone;
    return (diagnosis ? start.first : start.first + start.diagnoses) + index;
  }
  size_t size() const { return size_; }

  static constexpr size_t kNone = static_cast<size_t>(-1);

 private:
  struct Start {
    size_t first;
    size_t diagnoses;
    size_t procedures;
  };
  void add(size_t diagnoses, size_t procedures) {
    starts_.push_back({size_, diagnoses, procedures});
    size_ += diagnoses + procedures;
  }
  std::vector<Start> starts_;
  size_t size_ = 0;
};

struct Best {
  Note note;
  bool any = false;
  const Note* decided = nullptr;  // the first note that decided something
};

void Offer(std::vector<Best>& best, size_t slot, const Note& note) {
  if (slot == Slots::kNone) return;
  Best& held = best[slot];
  if (!held.any || Strength(note.role) < Strength(held.note.role)) {
    held.note = note;
    held.any = true;
  }
}

bool LostStep(const RecordTrace& trace, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < trace.steps.size() &&
         trace.steps[static_cast<size_t>(index)].lost;
}

// What the steps noted, and what the rules of the rows fired and tried read,
// on each code; what decided nothing is read.
std::vector<Best> Gather(const RecordTrace& trace, const Slots& slots, std::vector<Note>& decided) {
  std::vector<Best> best(slots.size());
  decided.clear();
  decided.reserve(trace.codes.size());
  for (const TracedCode& code : trace.codes) {
    const CodeSource::List list = RequestList(code.list);
    if (list == CodeSource::List::kNone) continue;
    Note note;
    note.claim = &code;
    note.stepIndex = code.stepIndex;
    note.role = code.role;
    if (Decides(code.role) && LostStep(trace, code.stepIndex)) {
      note.role = CodeRole::kRead;
      note.lost = true;
    }
    const size_t slot = slots.find(list, code.episode, code.position);
    Offer(best, slot, note);
    // Kept apart so that a combined code can say what became of it.
    if (slot != Slots::kNone && Decides(note.role)) decided.push_back(note);
  }
  for (size_t s = 0; s < trace.steps.size(); ++s) {
    const TracedStep& step = trace.steps[s];
    auto offerReads = [&](const TracedRule& rule, const TriedRow* tried) {
      for (const TracedRead& read : rule.reads) {
        if (!read.source.known()) continue;
        Note note;
        note.stepIndex = static_cast<int32_t>(s);
        note.read = &read;
        note.rule = &rule;
        note.tried = tried;
        note.lost = step.lost;
        note.role =
            read.counted && !step.lost && tried == nullptr ? CodeRole::kCounted : CodeRole::kRead;
        Offer(best, slots.find(read.source.list, read.source.episode, read.source.position), note);
      }
    };
    for (const TracedRule& rule : step.rules) offerReads(rule, nullptr);
    for (const TriedRow& tried : step.tried) offerReads(tried.rule, &tried);
    for (const CodeSource& source : step.ranked) {
      Note note;
      note.stepIndex = static_cast<int32_t>(s);
      note.ranked = true;
      note.role = CodeRole::kRead;
      Offer(best, slots.find(source.list, source.episode, source.position), note);
    }
  }
  for (const Note& note : decided) {
    const TracedCode& code = *note.claim;
    Best& held = best[slots.find(RequestList(code.list), code.episode, code.position)];
    if (held.decided == nullptr) held.decided = &note;
  }
  return best;
}

// The note in words, made in `by`.
void SayBy(std::string& by, const Note& note, const std::string& received,
           const RecordTrace& trace) {
  by.clear();
  if (note.ranked) {
    by.append(trace.steps[static_cast<size_t>(note.stepIndex)].rankedFor);
    return;
  }
  if (note.claim != nullptr) {
    const std::string& seen = note.claim->code;
    // The step saw the code as a combination of it.
    if (!seen.empty() && seen != received && seen.find('+') != std::string::npos) {
      by.append("as ").append(seen).append(": ");
    }
    by.append(note.claim->by);
    if (note.lost) by.append(kNotWon);
    return;
  }
  const std::string_view set = note.rule->ruleSet;
  if (note.tried != nullptr) {
    by.append(note.read->counted ? "counted by " : "read by ").append(set);
    by.append(note.tried->gate ? ", a gate that failed" : ", which failed");
  } else if (note.role == CodeRole::kCounted) {
    by.append(set);
    if (note.read->value) by.append(" adds ").append(std::to_string(*note.read->value));
  } else if (note.read->counted) {
    by.append("counted by ").append(set).append(kNotWon);
  } else {
    by.append("read by ").append(set);
  }
}

}  // namespace

void ResolveCodeRoles(RecordTrace& trace, const std::vector<const RecordTrace*>& episodes) {
  const Slots slots(trace, episodes);
  std::vector<Note> decided;
  const std::vector<Best> best = Gather(trace, slots, decided);

  std::vector<TracedCode> codes;
  codes.reserve(slots.size() + trace.codes.size());
  std::string by;  // each code's note in words, kept by the trace once made
  auto addList = [&](ItemName list, int32_t episode, const std::vector<std::string>& received) {
    const CodeSource::List which = RequestList(list.text());
    for (size_t i = 0; i < received.size(); ++i) {
      const auto position = static_cast<int32_t>(i + 1);
      const Best& held = best[slots.find(which, episode, position)];
      // Of its episodes' codes, a spell names those its grouping decided on
      // or changed; their episodes name every role.
      const bool decided = held.any && held.note.role != CodeRole::kRead;
      if (episode > 0 && !decided) continue;
      TracedCode& code = codes.emplace_back();
      code.list = list.text();
      code.episode = episode;
      code.position = position;
      code.code = received[i];
      if (!held.any) {
        code.role = CodeRole::kNotRead;
        code.by = "no step read it";
        continue;
      }
      const Note& note = held.note;
      code.role = note.role;
      if (note.stepIndex >= 0) {
        const TracedStep& step = trace.steps[static_cast<size_t>(note.stepIndex)];
        code.step = step.step;
        code.row = note.tried != nullptr ? note.tried->row : std::string_view(step.row);
      } else {
        code.step = note.claim->step;
        code.row = note.claim->row;
      }
      SayBy(by, note, received[i], trace);
      if (note.role == CodeRole::kCombined && held.decided != nullptr &&
          held.decided->stepIndex >= 0) {
        const Note& fate = *held.decided;
        by.append(", which ")
            .append(trace.steps[static_cast<size_t>(fate.stepIndex)].step)
            .append(fate.role == CodeRole::kGroupedOn ? " grouped on" : " counted");
      }
      code.by = trace.keep(by);
    }
  };
  addList(items::kDiagnosis, 0, trace.receivedDiagnoses);
  addList(items::kProcedure, 0, trace.receivedProcedures);
  if (trace.mergesEpisodes) {
    for (size_t e = 0; e < episodes.size(); ++e) {
      const auto number = static_cast<int32_t>(e + 1);
      addList(items::kDiagnosis, number, episodes[e]->receivedDiagnoses);
      addList(items::kProcedure, number, episodes[e]->receivedProcedures);
    }
  }
  // The notes on other lists keep their own places; a step's names its step.
  for (TracedCode& code : trace.codes) {
    if (IsRequestList(code.list)) continue;
    if (code.stepIndex >= 0 && static_cast<size_t>(code.stepIndex) < trace.steps.size()) {
      const TracedStep& step = trace.steps[static_cast<size_t>(code.stepIndex)];
      code.step = step.step;
      code.row = step.row;
    }
    codes.push_back(std::move(code));
  }
  trace.codes = std::move(codes);
}

}  // namespace talvik
