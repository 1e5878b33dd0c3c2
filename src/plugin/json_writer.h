// JsonWriter: the compact JSON writer of the response and the schema, over the
// bounded stream. Strings are escaped as JSON requires and nothing more:
// quotation mark and backslash, \b \t \n \f \r, other control characters as
// \u00XX with upper-case hex digits; every other byte is copied as it is (no
// validation or re-encoding of UTF-8). The next byte to escape is looked for
// 16 bytes at a time (eight where the processor lacks SSE2) and the text
// between is copied as whole runs. The nesting is the writer's own, fixed by
// the code that drives it, never by input.
#ifndef TALVIK_PLUGIN_JSON_WRITER_H_
#define TALVIK_PLUGIN_JSON_WRITER_H_

#include <cstdint>
#include <string_view>

#include "plugin/bounded_output_stream.h"

namespace talvik {

class JsonWriter {
 public:
  explicit JsonWriter(BoundedOutputStream& stream) : stream_(stream) {}

  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void startObject() { open('{'); }
  void endObject() { close('}'); }
  void startArray() { open('['); }
  void endArray() { close(']'); }

  void key(std::string_view name) {
    separate();
    quoted(name);
    stream_.put(':');
    afterKey_ = true;
  }
  // A key known to need no escaping (a literal of this program's, or a data
  // item's name, which is letters and digits): copied whole, without looking
  // at each byte.
  void plainKey(std::string_view name) {
    separate();
    stream_.put('"');
    stream_.write(name);
    stream_.write("\":");
    afterKey_ = true;
  }
  // A key of the program's own given with its quotation marks and colon
  // ("\"HRG\":"), written in one piece.
  void quotedKey(std::string_view quotedWithColon) {
    separate();
    stream_.write(quotedWithColon);
    afterKey_ = true;
  }
  // A value that is JSON already, as the program quoted one of its own
  // constants (a code's role): written as it is.
  void json(std::string_view text) {
    separate();
    stream_.write(text);
  }
  void string(std::string_view text) {
    separate();
    quoted(text);
  }
  // A string known to need no escaping (NeedsEscaping said so beforehand):
  // copied whole, without looking at each byte.
  void plainString(std::string_view text) {
    separate();
    stream_.put('"');
    stream_.write(text);
    stream_.put('"');
  }
  void boolean(bool value) {
    separate();
    stream_.write(value ? std::string_view("true") : std::string_view("false"));
  }
  void integer(int64_t value);

 private:
  static constexpr int kMaxDepth = 16;

  // A value or key is preceded by a comma unless it opens its container or is
  // the value of the key just written.
  void separate() {
    if (afterKey_) {
      afterKey_ = false;
    } else if (depth_ > 0 && !first_[depth_]) {
      stream_.put(',');
    }
    if (depth_ > 0) first_[depth_] = false;
  }
  void open(char bracket);
  void close(char bracket) {
    stream_.put(bracket);
    --depth_;
  }
  void quoted(std::string_view text);

  BoundedOutputStream& stream_;
  bool first_[kMaxDepth + 1] = {};
  int depth_ = 0;
  bool afterKey_ = false;
};

// Whether the writer escapes any byte of `text`.
bool NeedsEscaping(std::string_view text);

inline void WriteKey(JsonWriter& writer, std::string_view key) { writer.key(key); }

inline void WriteString(JsonWriter& writer, std::string_view text) { writer.string(text); }

}  // namespace talvik

#endif  // TALVIK_PLUGIN_JSON_WRITER_H_
