#include "host/batch/json_lines_grouper.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstring>

#include "host/batch/request_sniffer.h"
#include "host/batch/valid_utf8.h"
#include "host/pricing/pricing_request.h"

namespace talvik::host {

namespace {

constexpr std::string_view kSuccessPrefix = "{\"Success\":true";
constexpr std::string_view kEpisodeFailure = "\"Success\":false";
// Read before the first line as CSV input reads it before its header.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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
  std::sort(batch.oversizedLines.begin(), batch.oversizedLines.end());
  auto oversized = batch.oversizedLines.begin();
  char* cursor = batch.text.data();
  char* const end = cursor + batch.text.size();
  uint64_t line = batch.firstLine;
  if (line == 1 && std::string_view(batch.text).starts_with(kByteOrderMark)) {
    cursor += kByteOrderMark.size();
  }
  while (cursor < end) {
    char* newline =
        static_cast<char*>(std::memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
    if (!newline) newline = end;  // a batch always ends in '\n'; this is a guard
    const size_t length = static_cast<size_t>(newline - cursor);
    while (oversized != batch.oversizedLines.end() && *oversized < line) ++oversized;
    if (oversized != batch.oversizedLines.end() && *oversized == line) {
      writeInputError(line, "is longer than " + std::to_string(maxLineBytes_) + " bytes", result);
    } else if (!IsBlank(std::string_view(cursor, length))) {
      if (newline < end) *newline = '\0';
      groupLine(cursor, length, line, result);
    }
    cursor = newline + 1;
    ++line;
  }
}

void JsonLinesGrouper::fail(const Batch& batch, std::string_view reason, BatchResult& result) {
  std::string_view rest = batch.text;
  uint64_t line = batch.firstLine;
  while (!rest.empty()) {
    size_t newline = rest.find('\n');
    std::string_view text = rest.substr(0, newline);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    const uint64_t number = line++;
    const bool oversized = std::find(batch.oversizedLines.begin(), batch.oversizedLines.end(),
                                     number) != batch.oversizedLines.end();
    if (!oversized && IsBlank(text)) continue;
    writeInputError(number, reason, result);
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
  size_t fullLength = 0;
  std::string_view response;
  if (pricing_) {
    response = processPriced(text, length, fullLength);
  } else {
    response = response_.process(text, kMaxResponseBytes);
    fullLength = response_.fullLength();
  }
  if (fullLength > kMaxResponseBytes) {
    writeInputError(line, ResponseLimitProblem(fullLength), result);
    return;
  }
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
      response.find(kEpisodeFailure) == std::string_view::npos) {
    ++counts.successful;
  } else {
    ++counts.withErrors;
  }
  writeLine(response, pricing_ ? &pricing_->result() : nullptr, result);
  if (pricing_) pricing_->noteSpellPrice();
}

std::string_view JsonLinesGrouper::processPriced(const char* text, size_t length,
                                                 size_t& fullLength) {
  const std::string_view request(text, length);
  const char* asked = pricing_->ask(request);
  const bool stayAdded = pricing_->stayAdded();
  // The response is measured as it is without the stay item pricing asked for.
  const std::string_view response =
      response_.process(asked, kMaxResponseBytes + (stayAdded ? kMostStayItemBytes : 0));
  if (response_.fullLength() > response.size()) {
    // Too long to hold, and so never written: measured again as it stands.
    const std::string_view start = response_.process(text, kMaxResponseBytes);
    fullLength = response_.fullLength();
    if (fullLength == start.size()) pricing_->price(request, response_.data(), fullLength, false);
    return start;
  }
  fullLength = pricing_->price(request, response_.data(), response.size(), stayAdded);
  return std::string_view(response.data(), fullLength);
}

void JsonLinesGrouper::writeLine(std::string_view record, const PriceResult* price,
                                 BatchResult& result) {
  const bool priced = price && pricing_->written() && !record.empty() && record.back() == '}';
  AppendValidUtf8(result.output, priced ? record.substr(0, record.size() - 1) : record);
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
  writeLine(InputErrorRecord(where + " " + std::string(problem), spellId),
            pricing_ ? &pricing_->ungrouped() : nullptr, result);
  result.warnings += where + " " + std::string(problem) + "\n";
  ++result.stats.records;
  ++result.stats.errorRecords;
  ++result.stats.warnings;
}

}  // namespace talvik::host
