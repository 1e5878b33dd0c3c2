// Feeds arbitrary request text to CS_Process, prepared with the demonstration
// tables, and checks the output-buffer contract on every call.
//
// Input: byte 0 chooses the mode (0-6: "Group" of that mode is put first in the
// request's object, so it is the one read; 7: the text is passed as it
// stands), bytes 1-2 the output buffer size (little-endian), the rest is the
// request text. Checked: a buffer below 256 bytes gets 0 and is untouched;
// otherwise the text is NUL-terminated inside the buffer, the count is strlen+1
// when it fits and at least the size with a NUL in the last byte when not; the
// response is a JSON object, the same on a second call, and a truncated one is
// its beginning; it is {} for a request that is not an object with "Group",
// and otherwise begins with "Success" and has the request's episodes with
// their "Id"s; a record with errors is not successful and carries no grouped
// HRG; and a fixed request of the mode still gets its first answer
// afterwards (nothing leaks between requests).
#ifndef TALVIK_FUZZ_PROCESS_TARGET_H_
#define TALVIK_FUZZ_PROCESS_TARGET_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "talvik/talvik.h"

namespace talvik::fuzz::process {
namespace internal {

using talvik::fuzz::Check;
using talvik::fuzz::OutputBuffer;

constexpr unsigned kMinimumBuffer = 256;

// The whole response, from a buffer sized after a first call.
inline std::string FullResponse(const std::string& request) {
  OutputBuffer probe(kMinimumBuffer);
  const unsigned count = CS_Process(0, request.c_str(), probe.data(), probe.size());
  Check(count > 0, "no response in a 256-byte buffer");
  if (count < probe.size()) return std::string(probe.data());
  // count + 1 bytes hold the text even when the count was the size of a
  // buffer that the text and its NUL just filled.
  OutputBuffer whole(count + 1);
  const unsigned again = CS_Process(0, request.c_str(), whole.data(), whole.size());
  Check(again == count + 1 || (count == probe.size() && again == count),
        "a buffer of count + 1 bytes must hold the whole response");
  return std::string(whole.data(), again - 1);
}

inline std::vector<std::string>& Baselines() {
  static std::vector<std::string> baselines;
  return baselines;
}

// The request text: with the chosen mode's "Group" first, or as it stands.
inline std::string BuildRequest(unsigned modeChoice, const uint8_t* text, size_t length) {
  std::string body(reinterpret_cast<const char*>(text), length);
  if (modeChoice >= talvik::fuzz::kModeNames.size()) return body;
  const std::string group =
      "\"Group\":\"" + std::string(talvik::fuzz::kModeNames[modeChoice]) + "\"";
  const size_t open = body.find_first_not_of(" \t\r\n");
  if (open == std::string::npos || body[open] != '{') return "{" + group + "}" + body;
  const size_t next = body.find_first_not_of(" \t\r\n", open + 1);
  const bool empty = next != std::string::npos && body[next] == '}';
  body.insert(open + 1, empty ? group : group + ",");
  return body;
}

// What the request says the response must hold, read as the plug-in reads it:
// nothing but {} for a request that is not an object with "Group"; otherwise
// one episode per object in the spell's "Episodes..." arrays, each with the
// last string "Id" it was given.
struct ExpectedShape {
  bool empty = true;
  std::vector<std::optional<std::string>> episodeIds;
};

inline ExpectedShape ShapeOf(const std::string& request) {
  ExpectedShape shape;
  rapidjson::Document document;
  document.Parse<rapidjson::kParseIterativeFlag>(request.c_str());
  if (document.HasParseError() || !document.IsObject()) return shape;
  const rapidjson::Value& root = document;
  if (root.FindMember("Group") == root.MemberEnd()) return shape;
  shape.empty = false;
  const auto spell = root.FindMember("Spell");
  if (spell == root.MemberEnd() || !spell->value.IsObject()) return shape;
  for (const auto& member : spell->value.GetObject()) {
    const std::string_view name(member.name.GetString(), member.name.GetStringLength());
    if (name.substr(0, 8) != "Episodes" || !member.value.IsArray()) continue;
    for (const auto& episode : member.value.GetArray()) {
      if (!episode.IsObject()) continue;
      std::optional<std::string> id;
      for (const auto& item : episode.GetObject()) {
        if (item.value.IsString() && std::string_view(item.name.GetString()) == "Id" &&
            item.name.GetStringLength() == 2) {
          id.emplace(item.value.GetString(), item.value.GetStringLength());
        }
      }
      shape.episodeIds.push_back(std::move(id));
    }
  }
  return shape;
}

// A record with errors has failed: its "Success" is false and an "HRG" it
// carries is an error HRG.
inline void CheckFailedRecord(const rapidjson::Value& record, const std::string& response) {
  const auto errors = record.FindMember("Errors");
  if (errors == record.MemberEnd() || !errors->value.IsArray() || errors->value.Empty()) return;
  const auto success = record.FindMember("Success");
  Check(success != record.MemberEnd() && success->value.IsFalse(),
        "a record with errors must not be successful", response);
  const auto hrg = record.FindMember("HRG");
  Check(
      hrg == record.MemberEnd() ||
          (hrg->value.IsString() && std::string_view(hrg->value.GetString()).substr(0, 2) == "UZ"),
      "a record with errors must not carry a grouped HRG", response);
}

inline void CheckShape(const std::string& request, const std::string& response) {
  const ExpectedShape shape = ShapeOf(request);
  if (shape.empty) {
    Check(response == "{}", "a request without an object and \"Group\" gets {}", response);
    return;
  }
  rapidjson::Document document;
  document.Parse(response.c_str(), response.size());
  const rapidjson::Value& root = document;
  Check(root.MemberCount() >= 2 &&
            std::string_view(root.MemberBegin()->name.GetString()) == "Success" &&
            root.MemberBegin()->value.IsBool(),
        "a response begins with \"Success\"", response);
  CheckFailedRecord(root, response);
  const auto episodes = root.FindMember("Episodes");
  Check(episodes != root.MemberEnd() && episodes->value.IsArray() &&
            episodes->value.Size() == shape.episodeIds.size(),
        "a response has one episode per episode of the request", response);
  for (rapidjson::SizeType i = 0; i < episodes->value.Size(); ++i) {
    const rapidjson::Value& episode = episodes->value[i];
    Check(episode.IsObject(), "an episode is an object", response);
    CheckFailedRecord(episode, response);
    const auto id = episode.FindMember("Id");
    const std::optional<std::string>& want = shape.episodeIds[i];
    if (!want) {
      Check(id == episode.MemberEnd(), "an episode given no \"Id\" is written without", response);
    } else {
      Check(id != episode.MemberEnd() && id->value.IsString() &&
                std::string_view(id->value.GetString(), id->value.GetStringLength()) == *want,
            "an episode's \"Id\" comes back as given", response);
    }
  }
}

}  // namespace internal

// Once per program, before the first input.
inline void Initialize() {
  using namespace internal;
  static bool done = false;
  if (done) return;
  done = true;
  const char* tables = std::getenv("TALVIK_FUZZ_TABLES");
  if (!CS_Prepare(tables ? tables : TALVIK_DEMO_TABLES)) {
    std::fprintf(stderr, "warning: the tables did not prepare in full\n");
  }
  for (std::string_view request : talvik::fuzz::kModeRequests) {
    Baselines().push_back(FullResponse(std::string(request)));
  }
}

// One input; aborts with a message when a check fails.
inline void TestOneInput(const uint8_t* data, size_t size) {
  using namespace internal;
  if (size < 3) return;
  const unsigned modeChoice = data[0] % 8;
  const unsigned bufferSize = data[1] | (data[2] << 8);
  const std::string request = BuildRequest(modeChoice, data + 3, size - 3);

  OutputBuffer buffer(bufferSize);
  const unsigned count = CS_Process(0, request.c_str(), buffer.data(), buffer.size());
  if (bufferSize < kMinimumBuffer) {
    Check(count == 0, "a buffer below 256 bytes must give 0");
    Check(buffer.untouched(), "a buffer below 256 bytes must stay untouched");
    return;
  }
  bool complete = false;
  const std::string_view text =
      talvik::fuzz::CheckTerminated(buffer, buffer.data(), count, complete);

  const std::string full = FullResponse(request);
  talvik::fuzz::CheckAgainstWhole(text, count, bufferSize, complete, full);
  talvik::fuzz::CheckJsonObject(full, "the response is not a JSON object");
  CheckShape(request, full);

  const size_t canary = modeChoice < talvik::fuzz::kModeNames.size() ? modeChoice : 0;
  Check(FullResponse(std::string(talvik::fuzz::kModeRequests[canary])) == Baselines()[canary],
        "a fixed request answered differently after this input");
}

}  // namespace talvik::fuzz::process

#endif  // TALVIK_FUZZ_PROCESS_TARGET_H_
