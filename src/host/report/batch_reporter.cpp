#include "host/report/batch_reporter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "host/batch/request_sniffer.h"
#include "host/report/spell_outline.h"
#include "model/data_item_dictionary.h"

namespace talvik::host {

namespace {

constexpr std::string_view kSplitSpellStart = "line ";
constexpr std::string_view kSplitSpellKey = " begins a spell with the key \"";
constexpr std::string_view kSplitSpellEnd = "\", as line ";
constexpr std::string_view kInputErrorCell = "INPUT: ";

// A warning of the batch splitter about a spell key seen again after other
// spells' rows: its line and key; false for any other warning.
bool ReadSplitSpell(std::string_view warning, uint64_t& line, std::string_view& key) {
  if (!warning.starts_with(kSplitSpellStart)) return false;
  warning.remove_prefix(kSplitSpellStart.size());
  const auto [end, error] = std::from_chars(warning.data(), warning.data() + warning.size(), line);
  if (error != std::errc()) return false;
  warning.remove_prefix(static_cast<size_t>(end - warning.data()));
  if (!warning.starts_with(kSplitSpellKey)) return false;
  warning.remove_prefix(kSplitSpellKey.size());
  const size_t close = warning.rfind(kSplitSpellEnd);
  if (close == std::string_view::npos) return false;
  key = warning.substr(0, close);
  return true;
}

bool SaysSuccess(const rapidjson::Value& record) {
  if (!record.IsObject()) return false;
  auto it = record.FindMember("Success");
  if (it == record.MemberEnd()) return false;
  // A CSV row read back as a response holds its cells as text.
  return (it->value.IsBool() && it->value.GetBool()) ||
         (it->value.IsString() && std::string_view(it->value.GetString()) == "true");
}

// Grouped successfully, as talvik group counts it: the spell and every episode.
bool Succeeded(const rapidjson::Value& response) {
  if (!SaysSuccess(response)) return false;
  const rapidjson::Value* episodes = ArrayMember(response, "Episodes");
  return episodes == nullptr ||
         std::all_of(episodes->Begin(), episodes->End(),
                     [](const rapidjson::Value& episode) { return SaysSuccess(episode); });
}

// The Id of a request's spell, else of the response.
std::string_view SpellId(const rapidjson::Value* request, const rapidjson::Value& response) {
  if (request != nullptr && request->IsObject()) {
    auto spell = request->FindMember("Spell");
    if (spell != request->MemberEnd()) {
      const std::string_view id = TextMember(spell->value, "Id");
      if (!id.empty()) return id;
    }
  }
  return TextMember(response, "Id");
}

bool IsInputError(const rapidjson::Value& response) {
  auto first = [](const rapidjson::Value& record) {
    const rapidjson::Value* errors = ArrayMember(record, "Errors");
    return errors != nullptr && !errors->Empty() && TextMember((*errors)[0], "Field") == "INPUT";
  };
  if (first(response)) return true;
  const rapidjson::Value* episodes = ArrayMember(response, "Episodes");
  if (episodes == nullptr || episodes->Empty()) return false;
  // A CSV row read back: its errors are one cell of text.
  return first((*episodes)[0]) || TextMember((*episodes)[0], "Errors").starts_with(kInputErrorCell);
}

// Whether `text` holds `part`, by the C library's fast search.
bool Contains(std::string_view text, std::string_view part) {
  return memmem(text.data(), text.size(), part.data(), part.size()) != nullptr;
}

void ReadInto(rapidjson::Document& document, rapidjson::MemoryPoolAllocator<>& pool,
              std::string_view text) {
  document.SetNull();
  pool.Clear();
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
}

}  // namespace

std::string InferredMode(const rapidjson::Value& response, const ModeCatalog& catalog) {
  if (!response.IsObject()) return std::string(kUnknownModeName);
  std::vector<std::string_view> spellNames, episodeNames;
  for (const auto& member : response.GetObject()) {
    const std::string_view name(member.name.GetString(), member.name.GetStringLength());
    if (name != "Id" && name != "Success" && name != "Errors" && name != "Episodes") {
      spellNames.push_back(name);
    }
  }
  const rapidjson::Value* episodes = ArrayMember(response, "Episodes");
  if (episodes != nullptr && !episodes->Empty() && (*episodes)[0].IsObject()) {
    for (const auto& member : (*episodes)[0].GetObject()) {
      const std::string_view name(member.name.GetString(), member.name.GetStringLength());
      if (name != "Id" && name != "Success" && name != "Errors") episodeNames.push_back(name);
    }
  }
  if (spellNames.empty() && episodeNames.empty()) return std::string(kUnknownModeName);
  // Items present count for a method, its items absent and items it does not
  // give count against it.
  auto score = [](const std::vector<std::string_view>& present,
                  const std::vector<std::string>& items) {
    int value = 0;
    for (std::string_view name : present) {
      value += std::find(items.begin(), items.end(), name) != items.end() ? 1 : -1;
    }
    for (const std::string& item : items) {
      if (std::find(present.begin(), present.end(), item) == present.end()) --value;
    }
    return value;
  };
  int best = std::numeric_limits<int>::min();
  std::string fits;
  for (const ModeFields& mode : catalog.modes()) {
    // Spell items tell a method that gives them (admitted care) from the rest.
    if (spellNames.empty() != mode.spellOutput.empty()) continue;
    const int value = score(spellNames, mode.spellOutput) + score(episodeNames, mode.episodeOutput);
    if (value > best) {
      best = value;
      fits = mode.name;
    } else if (value == best) {
      fits += "/" + mode.name;
    }
  }
  return fits.empty() ? std::string(kUnknownModeName) : fits;
}

BatchReporter::BatchReporter(BatchGrouper* grouper, ObservingProcessor* observer,
                             ReportReading reading)
    : grouper_(grouper),
      observer_(observer),
      reading_(reading),
      counter_(*reading.inputs, observer ? &observer->inner() : nullptr, reading.csv != nullptr,
               reading.tariffs),
      spellIndex_(reading.spellIndex ? &index_ : nullptr) {
  if (reading_.csv != nullptr && !reading_.groupOutput) {
    const CsvInputLayout& layout = *reading_.csv;
    unreadColumns_.resize(layout.columnCount());
    bool any = false;
    for (const CsvInputLayout::ItemColumn& item : layout.items()) {
      if (KindOf(item.name) != kNotInDictionary) continue;
      unreadColumns_[item.column] = item.name;
      any = true;
    }
    if (!any) unreadColumns_.clear();
  }
}

void BatchReporter::countWarnings(const Batch& batch, BatchResult& result) {
  if (batch.warnings.empty()) return;
  result.warnings = batch.warnings;
  std::string_view rest = batch.warnings;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view warning = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    ++result.stats.warnings;
    uint64_t line = 0;
    std::string_view key;
    if (!ReadSplitSpell(warning, line, key)) continue;
    tally_.countFinding({FindingKind::kSplitSpell, "", "", FindingEffect::kRead, ""}, key, key,
                        line, true);
    spellIndex_.add("finding", "", FindingKindName(FindingKind::kSplitSpell), ": read", key, line);
  }
}

void BatchReporter::countUnreadColumns() {
  const CsvInputLayout& layout = *reading_.csv;
  const int key = layout.spellKeyColumn();
  std::string lastSpell;
  bool first = true;
  for (const RecordPlace& place : places_) {
    if (place.oversized || !layout.splitRow(place.text, cells_, problem_)) continue;
    const std::string spell = key >= 0 ? cells_[key] : std::string();
    const bool newSpell = first || key < 0 || spell != lastSpell;
    first = false;
    lastSpell = spell;
    for (size_t column = 0; column < unreadColumns_.size() && column < cells_.size(); ++column) {
      if (unreadColumns_[column].empty() || cells_[column].empty()) continue;
      tally_.countFinding(
          {FindingKind::kUnreadColumn, "", unreadColumns_[column], FindingEffect::kRead, ""}, {},
          spell, place.line, newSpell);
      if (newSpell) {
        spellIndex_.add("finding", "", FindingKindName(FindingKind::kUnreadColumn),
                        unreadColumns_[column] + ": read", spell, place.line);
      }
    }
  }
}

void BatchReporter::countSpell(std::string_view mode, std::string_view request,
                               std::string_view response, std::vector<uint64_t> lines,
                               bool continues) {
  const bool grouped = !request.empty();
  std::string method(mode);
  bool findings = false;
  if (grouped) {
    // A call's request is a whole text, NUL-terminated.
    SniffGroup(request.data(), group_);
    method = reading_.catalog->find(group_) ? group_ : std::string(kUnknownModeName);
    const EpisodeInputs* inputs = reading_.inputs->find(method);
    findings =
        inputs == nullptr || MayHoldFindings(request, *inputs, reading_.csv != nullptr, scratch_);
    // Most spells have no findings: their outlines suffice (the pricer reads
    // the texts itself), but for an episode Id the grouper refused (which may
    // want a leading zero).
    if (inputs != nullptr && !findings && !continues && ReadResponseOutline(response, outline_) &&
        std::none_of(outline_.errors.begin(), outline_.errors.end(),
                     [](const OutlinedError& error) { return error.field == "Id"; })) {
      counter_.count(method, request, response, outline_, lines, tally_, spellIndex_);
      return;
    }
  }
  // The request is read whole for what it may hold, for its price, or for an
  // episode Id the grouper refused (which may want a leading zero).
  const bool readRequest = grouped && (findings || reading_.tariffs != nullptr ||
                                       Contains(response, "\"Field\":\"Id\""));
  if (readRequest) ReadInto(request_, requestPool_, request);
  ReadInto(response_, responsePool_, response);
  ReportedSpell spell;
  spell.mode = method;
  spell.request = readRequest && request_.IsObject() ? &request_ : nullptr;
  spell.requestText = request;
  spell.response = &response_;
  spell.responseText = response;
  spell.id = SpellId(spell.request, response_);
  spell.lines = std::move(lines);
  counter_.count(spell, tally_, spellIndex_, continues);
}

void BatchReporter::countUngrouped(const RecordPlace& place, std::string_view record,
                                   bool continues) {
  const std::string_view response = reading_.form->response(record, scratch_);
  const std::string mode = reading_.form->mode(place, record);
  countSpell(mode, {}, std::string(response), {place.line}, continues);
}

void BatchReporter::countGrouped(BatchResult& result) {
  records_.clear();
  std::string_view rest = result.output;
  for (size_t offset = 0; !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view text = rest.substr(0, end);
    records_.push_back({offset, text});
    const size_t taken = end == std::string_view::npos ? rest.size() : end + 1;
    rest.remove_prefix(taken);
    offset += taken;
  }
  const std::span<const ObservedCall> calls = observer_->calls();
  size_t next = 0;
  const ObservedCall* current = nullptr;
  std::vector<uint64_t> lines;
  auto flush = [&](uint64_t fallbackLine) {
    if (current == nullptr) return;
    if (lines.empty()) lines.push_back(fallbackLine);
    countSpell({}, current->request, current->response, std::move(lines));
    lines.clear();
    current = nullptr;
  };
  const size_t count = std::min(records_.size(), places_.size());
  for (size_t i = 0; i < count; ++i) {
    const Record& record = records_[i];
    const RecordPlace& place = places_[i];
    bool begins = false;
    while (next < calls.size() && calls[next].mark <= record.offset) {
      flush(place.line);
      current = &calls[next++];
      begins = current->mark == record.offset;
    }
    bool grouped = current != nullptr;
    if (reading_.csv == nullptr) {
      // A JSON line is grouped when its request was made as it began and was
      // answered as one ("{}" answers a text that is no request, which the
      // grouper writes as an error record).
      grouped = grouped && begins && current->response.size() > 2;
    } else if (grouped && record.text.find(kInputErrorCell) != std::string_view::npos) {
      const std::string_view response = reading_.form->response(record.text, scratch_);
      ReadInto(response_, responsePool_, response);
      grouped = !IsInputError(response_);
    }
    if (reading_.csv == nullptr) {
      // A JSON line is a spell of its own; a request answered with no response
      // is dropped for the error record written in its place.
      if (grouped) {
        lines.push_back(place.line);
        flush(place.line);
      } else {
        if (begins) current = nullptr;
        countUngrouped(place, record.text);
      }
    } else if (grouped) {
      lines.push_back(place.line);
      ungroupedSpell_.clear();
    } else {
      // Rows the grouper wrote after a spell's own come after it.
      if (!lines.empty()) flush(place.line);
      // The rows of a CSV spell that was not grouped are one spell.
      bool continues = false;
      if (reading_.csv != nullptr && reading_.csv->spellKeyColumn() >= 0) {
        reading_.csv->splitRow(place.text, cells_, problem_);
        const size_t key = static_cast<size_t>(reading_.csv->spellKeyColumn());
        if (key < cells_.size()) {
          continues = i > 0 && !cells_[key].empty() && cells_[key] == ungroupedSpell_;
          ungroupedSpell_ = cells_[key];
        } else {
          // A row whose key cannot be read belongs to the spell around it.
          continues = i > 0 && !ungroupedSpell_.empty();
        }
      }
      countUngrouped(place, record.text, continues);
    }
  }
  flush(count > 0 ? places_[count - 1].line : 0);
}

void BatchReporter::countOutput(BatchResult& result) {
  GroupStats& stats = result.stats;
  std::string spellResponse;  // the spell's rows gathered into one response
  std::string_view previous;
  std::vector<uint64_t> lines;
  std::string mode;
  rapidjson::Document gathered;
  bool succeeded = true;
  auto flush = [&]() {
    if (lines.empty()) return;
    ++(succeeded ? stats.mode(mode).successful : stats.mode(mode).withErrors);
    countSpell(mode, {}, spellResponse, std::move(lines));
    lines.clear();
  };
  std::string previousUngrouped;  // the spell key of the error row before, if it was one
  for (const RecordPlace& place : places_) {
    if (place.oversized) continue;
    const std::string_view response = reading_.form->response(place.text, scratch_);
    rapidjson::Document row;
    row.Parse<rapidjson::kParseIterativeFlag>(response.data(), response.size());
    ++stats.records;
    if (IsInputError(row)) {
      // A record talvik group could not group: counted as its error record,
      // the rows of one CSV spell as one.
      ++stats.errorRecords;
      flush();
      previous = {};
      const std::string key(TextMember(row, "Id"));
      const bool continues = reading_.csv != nullptr && !key.empty() && key == previousUngrouped;
      previousUngrouped = key;
      if (reading_.csv != nullptr) {
        // A CSV row names its method: its spell counts as one not grouped.
        ModeCounts& counts = stats.mode(reading_.form->mode(place, place.text));
        ++counts.records;
        if (!continues) {
          ++counts.spells;
          ++counts.withErrors;
        }
      }
      countUngrouped(place, place.text, continues);
      continue;
    }
    previousUngrouped.clear();
    const bool continues = reading_.csv != nullptr && !previous.empty() &&
                           reading_.form->continuesSpell(previous, place.text);
    previous = place.text;
    if (continues && gathered.IsObject()) {
      // Later rows of a CSV spell add their episode to the first row's response.
      // Found by name, not by comparing member iterators, which clang finds
      // ambiguous under C++20.
      rapidjson::Value* into = gathered.HasMember("Episodes") && gathered["Episodes"].IsArray()
                                   ? &gathered["Episodes"]
                                   : nullptr;
      const rapidjson::Value* episodes = ArrayMember(row, "Episodes");
      if (into != nullptr && episodes != nullptr) {
        for (const auto& episode : episodes->GetArray()) {
          into->PushBack(rapidjson::Value(episode, gathered.GetAllocator()),
                         gathered.GetAllocator());
        }
      }
      rapidjson::StringBuffer text;
      rapidjson::Writer<rapidjson::StringBuffer> writer(text);
      gathered.Accept(writer);
      spellResponse.assign(text.GetString(), text.GetSize());
      ++stats.mode(mode).records;
      succeeded = succeeded && Succeeded(row);
      lines.push_back(place.line);
      continue;
    }
    flush();
    mode = reading_.csv != nullptr ? reading_.form->mode(place, place.text)
                                   : InferredMode(row, *reading_.catalog);
    ModeCounts& counts = stats.mode(mode);
    ++counts.records;
    ++counts.spells;
    succeeded = Succeeded(row);
    spellResponse.assign(response);
    gathered.CopyFrom(row, gathered.GetAllocator());
    lines.push_back(place.line);
  }
  flush();
}

void BatchReporter::finish(BatchResult& result) {
  result.tally = tally_.encode();
  result.output = std::move(index_);
  index_.clear();
  tally_ = ReportTally();
}

BatchResult BatchReporter::report(Batch& batch) {
  BatchResult result;
  result.sequence = batch.sequence;
  countWarnings(batch, result);
  FindRecordPlaces(batch, places_);
  if (reading_.groupOutput) {
    countOutput(result);
  } else {
    if (!unreadColumns_.empty()) countUnreadColumns();
    observer_->watch(result);
    grouper_->group(batch, result);
    countGrouped(result);
  }
  finish(result);
  return result;
}

BatchResult BatchReporter::fail(const Batch& batch, const std::string& reason) {
  BatchResult result;
  result.sequence = batch.sequence;
  if (grouper_ != nullptr) {
    FindRecordPlaces(batch, places_);
    grouper_->fail(batch, reason, result);
    std::string_view rest = result.output;
    for (size_t i = 0; !rest.empty() && i < places_.size(); ++i) {
      const size_t end = rest.find('\n');
      countUngrouped(places_[i], rest.substr(0, end));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }
  finish(result);
  return result;
}

}  // namespace talvik::host
