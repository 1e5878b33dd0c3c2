#include "host/batch/json_lines_grouper.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstring>

#include "host/batch/request_sniffer.h"
#include "host/batch/valid_utf8.h"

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
  std::string_view response = response_.process(text, kMaxResponseBytes);
  if (response_.fullLength() > kMaxResponseBytes) {
    writeInputError(line, ResponseLimitProblem(response_.fullLength()), result);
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
  AppendValidUtf8(result.output, response);
  result.output += '\n';
}

void JsonLinesGrouper::writeInputError(uint64_t line, std::string_view problem, BatchResult& result,
                                       const std::string* spellId) {
  const std::string where = "line " + std::to_string(line);
  AppendValidUtf8(result.output, InputErrorRecord(where + " " + std::string(problem), spellId));
  result.output += '\n';
  result.warnings += where + " " + std::string(problem) + "\n";
  ++result.stats.records;
  ++result.stats.errorRecords;
  ++result.stats.warnings;
}

}  // namespace talvik::host
