#include "host/batch/json_lines_grouper.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "host/batch/batch_lines.h"
#include "host/batch/request_sniffer.h"
#include "host/batch/stay_asking_response.h"
#include "host/batch/valid_utf8.h"

namespace talvik::host {

namespace {

constexpr std::string_view kSuccessPrefix = "{\"Success\":true";
constexpr std::string_view kEpisodeFailure = "\"Success\":false";
// Read before the first line as CSV input reads it before its header.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether a response holds kEpisodeFailure. Most responses are read to their
// end, so sixteen places are tested at a time where the machine compares so
// many bytes at once: those where its ":f" stands are few (no other member is
// false), and only those are compared whole. The last block overlaps the one
// before it, so that no place is left to a slower search.
bool HoldsEpisodeFailure(std::string_view response) {
  constexpr size_t kLength = kEpisodeFailure.size();
  constexpr size_t kColon = kEpisodeFailure.find(':');
  static_assert(kColon + 1 < kLength);
#ifdef __SSE2__
  if (response.size() >= kLength + 15) {
    const char* const lastStart = response.data() + response.size() - kLength;
    const __m128i colon = _mm_set1_epi8(kEpisodeFailure[kColon]);
    const __m128i after = _mm_set1_epi8(kEpisodeFailure[kColon + 1]);
    for (const char* at = response.data();; at += 16) {
      if (at > lastStart - 15) at = lastStart - 15;
      const __m128i colons = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kColon));
      const __m128i afters = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kColon + 1));
      unsigned places = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(colons, colon), _mm_cmpeq_epi8(afters, after))));
      for (; places != 0; places &= places - 1) {
        if (std::memcmp(at + std::countr_zero(places), kEpisodeFailure.data(), kLength) == 0) {
          return true;
        }
      }
      if (at == lastStart - 15) return false;
    }
  }
#endif
  return memmem(response.data(), response.size(), kEpisodeFailure.data(), kLength) != nullptr;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

std::string InputErrorRecord(std::string_view message, const std::string* spellId) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("Success");
  writer.Bool(false);
  if (spellId) {
    writer.Key("Id");
    writer.String(spellId->data(), static_cast<rapidjson::SizeType>(spellId->size()));
  }
  writer.Key("Errors");
  writer.StartArray();
  writer.StartObject();
  writer.Key("Field");
  writer.String("INPUT");
  writer.Key("Message");
  writer.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
  writer.Key("Value");
  writer.String("");
  writer.Key("Index");
  writer.String("");
  writer.EndObject();
  writer.EndArray();
  writer.Key("Episodes");
  writer.StartArray();
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

JsonLinesGrouper::JsonLinesGrouper(IProcessor& processor, const ModeCatalog& catalog,
                                   size_t maxLineBytes, bool explained)
    : catalog_(catalog),
      maxLineBytes_(maxLineBytes),
      episodes_(EpisodeLimit::Default(catalog)),
      response_(processor, explained) {}

void JsonLinesGrouper::group(Batch& batch, BatchResult& result) {
  // Responses are about as long as their requests; growing the output is copying.
  result.output.reserve(batch.text.size() * 2);
  BatchLines lines(batch);
  for (Line line; lines.next(line);) {
    if (line.oversized) {
      writeInputError(line.number, "is longer than " + std::to_string(maxLineBytes_) + " bytes",
                      result);
      continue;
    }
    if (line.number == 1 && line.text.starts_with(kByteOrderMark)) {
      line.text.remove_prefix(kByteOrderMark.size());
    }
    if (IsBlank(line.text)) continue;
    // The line in place, ended by a NUL over its '\n' for the plug-in (a
    // batch always ends in '\n'; the end of the text is a guard).
    char* text = batch.text.data() + (line.text.data() - batch.text.data());
    if (text + line.text.size() < batch.text.data() + batch.text.size()) {
      text[line.text.size()] = '\0';
    }
    groupLine(text, line.text.size(), line.number, result);
  }
}

void JsonLinesGrouper::fail(const Batch& batch, std::string_view reason, BatchResult& result) {
  BatchLines lines(batch);
  for (Line line; lines.next(line);) {
    if (!line.oversized && IsBlank(line.text)) continue;
    writeInputError(line.number, reason, result);
  }
}

void JsonLinesGrouper::groupLine(const char* text, size_t length, uint64_t line,
                                 BatchResult& result) {
  if (std::memchr(text, '\0', length)) {
    writeInputError(line, "holds a NUL character", result);
    return;
  }
  if (episodes_.exceededBy(text)) {
    std::string id;
    const bool hasId = RequestSpellId(text, id);
    writeInputError(line, episodes_.problem(), result, hasId ? &id : nullptr);
    return;
  }
  const bool named = SniffGroup(text, group_);
  // The response as it is written, in two parts when pricing took the stay
  // item it asked for out of it; `response` is all of it, to read.
  RecordPricing::Response written;
  size_t fullLength = 0;
  if (pricing_) {
    written = processPriced(text, length, fullLength);
  } else {
    written.before = response_.process(text, kMaxResponseBytes);
    fullLength = response_.fullLength();
  }
  if (fullLength > kMaxResponseBytes) {
    writeInputError(line, ResponseLimitProblem(fullLength), result);
    return;
  }
  const std::string_view response =
      written.after.empty()
          ? written.before
          : std::string_view(written.before.data(),
                             static_cast<size_t>(written.after.data() - written.before.data()) +
                                 written.after.size());
  if (response.size() <= 2) {
    // {} answers a text that is not a request at all.
    std::string problem = RequestProblem(text);
    std::string id;
    const bool hasId = RequestSpellId(text, id);
    writeInputError(line, problem.empty() ? "got no response" : problem, result,
                    hasId ? &id : nullptr);
    return;
  }
  std::string_view mode = kUnknownModeName;
  if (named && catalog_.find(group_)) {
    mode = group_;
  } else {
    ++result.stats.errorRecords;
    ++result.stats.warnings;
    result.warnings += "line " + std::to_string(line);
    result.warnings += named ? " names an unknown grouping method \"" + group_ + "\"\n"
                             : " has a \"Group\" that is not a string\n";
  }
  ModeCounts& counts = result.stats.mode(mode);
  ++result.stats.records;
  ++counts.records;
  ++counts.spells;
  // Successful only when the spell and every episode say so. Quotes inside
  // values are escaped, so the text below is always a member of the response.
  if (response.substr(0, kSuccessPrefix.size()) == kSuccessPrefix &&
      !HoldsEpisodeFailure(response)) {
    ++counts.successful;
  } else {
    ++counts.withErrors;
  }
  writeLine(written, pricing_ ? &pricing_->result() : nullptr, result);
  if (pricing_) pricing_->noteSpellPrice();
}

RecordPricing::Response JsonLinesGrouper::processPriced(const char* text, size_t length,
                                                        size_t& fullLength) {
  const std::string_view request(text, length);
  const char* asking = pricing_->ask(request);
  bool asked = false;
  const std::string_view response = ProcessAskingForStay(
      response_, asking, pricing_->stayAdded(), [&] { return text; }, asked);
  const RecordPricing::Response written = pricing_->price(request, response, asked);
  fullLength = response_.fullLength() - (response.size() - written.size());
  return written;
}

void JsonLinesGrouper::writeLine(const RecordPricing::Response& record, const PriceResult* price,
                                 BatchResult& result) {
  // The record's last part, whose closing brace the price goes before.
  std::string_view last = record.after.empty() ? record.before : record.after;
  const bool priced = price && pricing_->written() && !last.empty() && last.back() == '}';
  if (priced) last.remove_suffix(1);
  if (!record.after.empty()) AppendValidUtf8(result.output, record.before);
  AppendValidUtf8(result.output, last);
  if (priced) {
    // The price holds the request's values in its messages, which need not
    // be UTF-8 either.
    price_.clear();
    pricing_->appendPriceMember(*price, price_);
    price_ += '}';
    AppendValidUtf8(result.output, price_);
  }
  result.output += '\n';
}

void JsonLinesGrouper::writeInputError(uint64_t line, std::string_view problem, BatchResult& result,
                                       const std::string* spellId) {
  const std::string where = "line " + std::to_string(line);
  if (pricing_) pricing_->noteNoPrice();
  const std::string record = InputErrorRecord(where + " " + std::string(problem), spellId);
  writeLine({record, {}}, pricing_ ? &pricing_->ungrouped() : nullptr, result);
  result.warnings += where + " " + std::string(problem) + "\n";
  ++result.stats.records;
  ++result.stats.errorRecords;
  ++result.stats.warnings;
}

}  // namespace talvik::host
