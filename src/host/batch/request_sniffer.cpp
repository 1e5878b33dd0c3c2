#include "host/batch/request_sniffer.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <string_view>

namespace talvik::host {

namespace {

// Follows the nesting and stops the reader (by returning false) once the
// root's "Group" value has been seen.
class GroupHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, GroupHandler> {
 public:
  explicit GroupHandler(std::string& group) : group_(group) {}

  bool Default() {
    if (groupNext_) return false;  // "Group" holds no string
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (groupNext_) {
      group_.assign(text, length);
      found_ = true;
      return false;
    }
    return true;
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    groupNext_ = depth_ == 1 && std::string_view(text, length) == "Group";
    return true;
  }
  bool StartObject() {
    if (groupNext_) return false;
    ++depth_;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --depth_;
    return depth_ > 0;
  }
  bool StartArray() {
    if (groupNext_) return false;
    ++depth_;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    --depth_;
    return true;
  }
  bool found() const { return found_; }

 private:
  std::string& group_;
  int depth_ = 0;
  bool groupNext_ = false;
  bool found_ = false;
};

}  // namespace

bool SniffGroup(const char* request, std::string& group) {
  // Requests written by programs mostly begin with the method: then a look at
  // the first bytes is enough. Should the rest not be JSON, the plug-in
  // answers {} and the request is reported as unreadable all the same.
  static constexpr std::string_view kPrefix = "{\"Group\":\"";
  if (std::strncmp(request, kPrefix.data(), kPrefix.size()) == 0) {
    const char* name = request + kPrefix.size();
    const char* end = std::strpbrk(name, "\"\\");
    if (end && *end == '"') {
      group.assign(name, static_cast<size_t>(end - name));
      return true;
    }
  }
  GroupHandler handler(group);
  rapidjson::Reader reader;
  rapidjson::StringStream stream(request);
  reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
  return handler.found();
}

std::string RequestProblem(const char* request) {
  rapidjson::Document document;
  document.Parse<rapidjson::kParseIterativeFlag>(request);
  if (document.HasParseError()) {
    return std::string("is not valid JSON: ") +
           rapidjson::GetParseError_En(document.GetParseError()) + " (at character " +
           std::to_string(document.GetErrorOffset() + 1) + ")";
  }
  if (!document.IsObject()) return "is not a JSON object";
  // Read through a const view: its iterators compare without ambiguity.
  const rapidjson::Value& root = document;
  auto group = root.FindMember("Group");
  if (group == root.MemberEnd()) return "names no grouping method (no \"Group\")";
  if (!group->value.IsString()) return "has a \"Group\" that is not a string";
  return {};
}

bool RequestSpellId(const char* request, std::string& id) {
  rapidjson::Document document;
  document.Parse<rapidjson::kParseIterativeFlag>(request);
  if (document.HasParseError() || !document.IsObject()) return false;
  const rapidjson::Value& root = document;
  auto spell = root.FindMember("Spell");
  if (spell == root.MemberEnd() || !spell->value.IsObject()) return false;
  const rapidjson::Value& members = spell->value;
  auto found = members.FindMember("Id");
  if (found == members.MemberEnd() || !found->value.IsString()) return false;
  id.assign(found->value.GetString(), found->value.GetStringLength());
  return true;
}

}  // namespace talvik::host
